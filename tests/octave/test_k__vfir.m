% k__vfir in the host: results, refusals with Out unchanged, shapes, and
% the same variable passed twice.  Exits non-zero on any failure.
plugin_test_helpers;

function out = out_from_literal()
  out = [0 0];
  k__vfir(out, [5 5], 1, [1 1], 0);
end

function add_ramp(out)
  k__vfir(out, [1 2 3], 1, [1 1 1], 0);
end

% RECIPE run on the signal X, computing y = zeros(1, numel(X)) followed by
% k__vfir(y, X, BANK, SEL, S) L outputs at a time.
function y = vfir_in_frames(recipe, x, bank, sel, S, L)
  eval(recipe);
end

s = [1 2 4 8 16];
t = [1 10 100];
o = ones(1, 5);
z = zeros(1, 5);
vfirCases = {
  % name, expected Out or message, Out, Signal, Bank, Select, Shift
  {'S=0', [1 12 124 248 496], z, s, t, o, 0}
  {'S=1', [12 124 248 496 960], z, s, t, o, 1}
  {'S=2', [124 248 496 960 1600], z, s, t, o, 2}
  {'adds to Out', [13 125 249 497 961], o, s, t, o, 1}
  {'two filters', [1 24 124 496 496], z, s, [1 10 100; 2 20 200], [1 2 1 2 1], 0}
  {'term order', [0 1e16 1], [0 0 0], [1 1 1], [-1e16 1e16 1], [1 1 1], 2}
  {'one tap per row', [3 10 20 24], [0 0 0 0], [1 2 4 8], [3; 5], [1 2 2 1], 0}
  {'N=K-1, S=0', [1 12], [0 0], [1 2], t, [1 1], 0}
  {'N=K-1, S=2', [120 200], [0 0], [1 2], t, [1 1], 2}
  {'selector 2.5 and the last row', [10 100 1], [0 0 0], [1 1 1], [1; 10; 100], [2.5 3 1], 0}
  {'product rounded first', 0, -0.03, 0.3, 0.1, 1, 0}
  {'K=0', [7 7], [7 7], [], zeros(1, 0), [], 3}
  {'N=0', zeros(1, 0), zeros(1, 0), [], t, [], 0}
  {'1x5 Out', [1 12 124 248 496], z, s, t, o, 0}
  {'5x1 Out: N=1', [21; 1; 1; 1; 1], ones(5, 1), [2 3 5 7 11], [10 100], o, 0}
  {'2x3 Out: N=3', [1 124 0; 12 0 0], zeros(2, 3), [1 2 4], t, [1 1 1], 0}
  {'1x3x2 Out: N=6', [1 2 3 4 5 6], zeros(1, 3, 2), 1:6, 1, ones(1, 6), 0}
  {'2x2x2 Bank acts as 2x4', [1 8 14 40], [0 0 0 0], [1 2 3 4], reshape(1:8, 2, 2, 2), [1 2 1 2], 0}
  {'Shift 1.9', [12 124 248 496 960], z, s, t, o, 1.9}
  {'Shift -0.9', [1 12 124 248 496], z, s, t, o, -0.9}
  {'longer Signal and Select', [1 12 124], [0 0 0], s, t, [1 1 1 NaN 0], 0}
  {'negative Shift', [0 1 12 124 248], z, s, t, o, -1}
  {'Shift past K-1', [248 496 960 1600 0], z, s, t, o, 3}
  {'largest Shift', o, o, s, t, o, 2147483647}
  {'smallest Shift', o, o, s, t, o, -2147483648}
  {'Out zeros(5,0)', zeros(5, 0), zeros(5, 0), s, t, o, 0}
  % Shift is the host's scalar value of what is passed: its first element,
  % the real part of a complex one, a char's code.
  {'Shift [2 5] acts as 2', [124 248 496 960 1600], z, s, t, o, [2 5]}
  {'Shift 1+2i acts as 1', [12 124 248 496 960], z, s, t, o, 1 + 2i}
  {'Shift true acts as 1', [12 124 248 496 960], z, s, t, o, true}
  {'Shift int8(2) acts as 2', [124 248 496 960 1600], z, s, t, o, int8(2)}
  {'Shift ''a'' acts as 97', [98 99 100 zeros(1, 97)], zeros(1, 100), 1:100, 1, ones(1, 100), 'a'}
  % Refusals.
  {'Out int32', 'K__VFIR: Out must be a real double array.', int32(z), s, t, o, 0}
  {'Out single', 'K__VFIR: Out must be a real double array.', single(z), s, t, o, 0}
  {'Out complex', 'K__VFIR: Out must be a real double array.', complex(z, 1), s, t, o, 0}
  {'Signal logical', 'K__VFIR: Signal must be a real double array.', z, s > 2, t, o, 0}
  {'Bank sparse', 'K__VFIR: Bank must be a real double array.', z, s, sparse(t), o, 0}
  {'Select char', 'K__VFIR: Select must be a real double array.', z, s, t, 'abcde', 0}
  {'Shift NaN', 'K__VFIR: Shift must be finite and within the 32-bit integer range.', z, s, t, o, NaN}
  {'Shift Inf', 'K__VFIR: Shift must be finite and within the 32-bit integer range.', z, s, t, o, Inf}
  {'Shift 2^31', 'K__VFIR: Shift must be finite and within the 32-bit integer range.', z, s, t, o, 2^31}
  {'Shift -2^31-1', 'K__VFIR: Shift must be finite and within the 32-bit integer range.', z, s, t, o, -2^31 - 1}
  {'Out zeros(0,5)', 'K__VFIR: Out must hold at least as many elements as it has columns.', zeros(0, 5), s, t, o, 0}
  {'Signal short', 'K__VFIR: Signal must have at least as many elements as Out has columns.', z, [1 2 4 8], t, o, 0}
  {'Select short', 'K__VFIR: Select must have at least as many elements as Out has columns.', z, s, t, [1 1 1 1], 0}
  {'selector 0', 'K__VFIR: each Select value must lie between 1 and the number of rows of Bank.', z, s, t, [1 1 0 1 1], 0}
  {'selector 0.5', 'K__VFIR: each Select value must lie between 1 and the number of rows of Bank.', z, s, t, [1 1 1 1 0.5], 0}
  {'selector A+1', 'K__VFIR: each Select value must lie between 1 and the number of rows of Bank.', z, s, t, [1 2 1 1 1], 0}
  {'selector NaN', 'K__VFIR: each Select value must lie between 1 and the number of rows of Bank.', z, s, t, [1 NaN 1 1 1], 0}
  {'selector A+0.5', 'K__VFIR: each Select value must lie between 1 and the number of rows of Bank.', [0 0], [1 1], [1; 2; 3], [1 3.5], 0}
  % A Shift without a scalar value is refused by the host itself, before
  % any check of the plug-in (Out int32 would be refused after it).
  {'Shift []', 'invalid conversion from real matrix to real scalar', int32(z), s, t, o, []}
  {'Shift a cell', 'octave_base_value::double_value (): wrong type argument ''cell''', int32(z), s, t, o, {0}}
};

failed = run_table('k__vfir', vfirCases);

failed += expect_error('four arguments', @() k__vfir(z, s, t, o), ...
                       'K__VFIR requires five input arguments.');
failed += expect_error('six arguments and a result', @() k__vfir(z, s, t, o, 0, 0), ...
                       'K__VFIR requires five input arguments.');
out = fresh(z);
failed += expect_error('one result', @() nthargout(1, @k__vfir, out, s, t, o, 0), ...
                       'K__VFIR requires zero output arguments.');
failed += expect_equal('one result leaves Out', out, z);

% The same variable as Out and Signal: each term reads the sample as the
% earlier terms left it.
x = fresh(s);
k__vfir(x, x, t, o, 0);
failed += expect_equal('Out is Signal', x, [2 44 1288 34576 949152]);

% The same variable as Out and Select: a selector overwritten out of range
% stops the call, the terms already added staying.
x = fresh([1 1]);
failed += expect_error('Out is Select', @() k__vfir(x, [1 1], [1 1], x, 1), ...
                       'K__VFIR: each Select value must lie between 1 and the number of rows of Bank.');
failed += expect_equal('Out is Select: terms kept', x, [2 1]);

% Out shares its storage without the code saying so.  A literal is the
% constant stored in the code: each run of the line starts from what the
% previous one wrote, and a result already returned changes with it.  ZEROS
% makes a new array every time.
fromLiteral = zeros(3, 2);
fromZeros = zeros(3, 2);
for k = 1:3
  x = [0 0];
  k__vfir(x, [5 5], 1, [1 1], 0);
  fromLiteral(k, :) = x;
  x = zeros(1, 2);
  k__vfir(x, [5 5], 1, [1 1], 0);
  fromZeros(k, :) = x;
end
failed += expect_equal('a literal Out changes the literal', fromLiteral, [5 5; 10 10; 15 15]);
failed += expect_equal('a zeros Out starts from 0 every time', fromZeros, [5 5; 5 5; 5 5]);
first = out_from_literal();
second = out_from_literal();
failed += expect_equal('a literal Out: both results changed', [first; second], [10 10; 10 10]);
% An argument of the user's own function shares the caller's variable.
x = zeros(1, 3);
add_ramp(x);
failed += expect_equal('Out as a function argument: the caller''s array changed', x, [1 2 3]);

% Frames: the recipe the help text gives (docs/plugins.md prints the same),
% against one call on the whole signal, bit for bit, for frames shorter
% than, equal to and longer than the filter, shifts from behind the filter
% to beyond it, and a last frame that is cut short or is the whole signal.
recipe = help_recipe('k__vfir', 'M = numel(x);');
if isempty(strfind(recipe, 'k__vfir(o, x(from:to), bank, sel(from:to), S);'))
  printf('FAIL help k__vfir: no frames recipe found, got "%s"\n', recipe);
  failed += 1;
else
  randn('state', 15);
  m = 301;
  x = randn(1, m);
  bank = randn(3, 7);
  sel = randi(3, 1, m);
  for shift = [-2 0 1 3 6 9]
    whole = zeros(1, m);
    k__vfir(whole, x, bank, sel, shift);
    for frame = [1 2 5 7 64 m m + 10]
      failed += expect_equal(sprintf('frames of %d, Shift %d', frame, shift), ...
                             vfir_in_frames(recipe, x, bank, sel, shift, frame), whole);
    end
  end
end

failed += check_help('k__vfir', {'K__VFIR(OUT, SIGNAL, BANK, SELECT, SHIFT)', 'ZEROS', 'Example'});

printf('k__vfir: %d failure(s)\n', failed);
exit(failed > 0);
