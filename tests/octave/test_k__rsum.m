% k__rsum in the host: results, the Option table, refusals with Out
% unchanged, shapes, and the same variable passed twice.  Exits non-zero on
% any failure.
plugin_test_helpers;

function sum_ones(out)
  k__rsum(out, [1; 1; 1], 3, 0, 1);
end

s = [1; 2; 4; 8; 16; 32];
z = zeros(6, 1);
w = [9; 9; 9];
x3 = [1; 2; 4];
fastLong = '''SumFastLong'' not programmed yet.';
bogus = 'Bogus value for ''Option''.';
badScalar = 'K_RSUM: Width and Ahead must be finite and within the 32-bit integer range.';
rsumCases = {
  % name, expected Out or message, Out, Signal, Width, Ahead, Option
  {'Width 3 Ahead 1', [3 7 14 28 56 48], z, s, 3, 1, 1}
  {'Width 3 Ahead 0', [1 3 7 14 28 56], z, s, 3, 0, 1}
  {'Width 3 Ahead 2', [7 14 28 56 48 32], z, s, 3, 2, 1}
  {'cumulative', [1 3 7 15 31 63], z, s, 6, 0, 1}
  {'to the end', [63 62 60 56 48 32], z, s, 6, 5, 1}
  {'Width 1 copies', s, z, s, 1, 0, 1}
  {'centred window', [3 7 14 28 56 48], z, s, 2 * 1 + 1, 1, 1}
  {'N=1', 5, 9, 5, 1, 0, 1}
  {'old Out ignored', [3 7 14 28 56 48], NaN(6, 1), s, 3, 1, 1}
  {'NaN stays', [1 NaN NaN NaN NaN NaN], z, [1; NaN; 4; 8; 16; 32], 2, 0, 1}
  {'absorbed sample stays lost', [1e16 1e16 0 0 0 0], z, [1e16; 1; 1; 1; 1; 1], 2, 0, 1}
  {'Width 3.9 Ahead 1.9', [3 7 14 28 56 48], z, s, 3.9, 1.9, 1}
  {'Option 1.9', [3 7 14 28 56 48], z, s, 3, 1, 1.9}
  {'row Out: N=1', [1 9 9 9], [9 9 9 9], s, 1, 0, 1}
  {'matrix Out: first column', [1 9; 3 9; 6 9], 9 * ones(3, 2), s, 2, 0, 1}
  {'2x2x2 Out: N=2', [1 3 9 9 9 9 9 9], 9 * ones(2, 2, 2), s, 2, 0, 1}
  {'longer Signal', [3 6 4], [0; 0; 0], s, 2, 1, 1}
  {'N=0', zeros(0, 1), zeros(0, 1), [], 1, 0, 1}
  {'Width beyond N', [1 3 7], w, x3, 5, 0, 1}
  {'Ahead = Width', [6 4 0], w, x3, 2, 2, 1}
  {'negative Ahead', [0 1 2], w, x3, 1, -1, 1}
  {'largest Width and Ahead', [6 4 0], w, x3, 2147483647, 2147483647, 1}
  {'largest Width, smallest Ahead', [0 0 0], w, x3, 2147483647, -2147483648, 1}
  % Width, Ahead and Option are the host's scalar values of what is passed:
  % the first element, the real part of a complex one, a char's code.
  {'Width [3 9] acts as 3', [3 7 14 28 56 48], z, s, [3 9], 1, 1}
  {'Ahead 1+2i acts as 1', [3 7 14 28 56 48], z, s, 3, 1 + 2i, 1}
  {'Option true acts as 1', [3 7 14 28 56 48], z, s, 3, 1, true}
  {'Width ''a'' acts as 97', min((1:100)', 97), zeros(100, 1), ones(100, 1), 'a', 0, 1}
  % Refusals.
  {'Option 2', fastLong, z, s, 3, 1, 2}
  {'Option 2.7', fastLong, z, s, 3, 1, 2.7}
  {'Option 0', bogus, z, s, 3, 1, 0}
  {'Option 0.99', bogus, z, s, 3, 1, 0.99}
  {'Option -0.5', bogus, z, s, 3, 1, -0.5}
  {'Option -1', bogus, z, s, 3, 1, -1}
  {'Option 3', bogus, z, s, 3, 1, 3}
  {'Option NaN', bogus, z, s, 3, 1, NaN}
  {'Option Inf', bogus, z, s, 3, 1, Inf}
  {'Option -Inf', bogus, z, s, 3, 1, -Inf}
  {'Option 2^32+1', bogus, z, s, 3, 1, 2^32 + 1}
  {'Out int32', 'K_RSUM: Out must be a real double array.', int32(z), s, 3, 1, 1}
  {'Out sparse', 'K_RSUM: Out must be a real double array.', sparse(z), s, 3, 1, 1}
  {'Signal complex', 'K_RSUM: Signal must be a real double array.', z, complex(s, 1), 3, 1, 1}
  {'Signal single', 'K_RSUM: Signal must be a real double array.', z, single(s), 3, 1, 1}
  {'Width NaN', badScalar, z, s, NaN, 1, 1}
  {'Width 2^31', badScalar, z, s, 2^31, 1, 1}
  {'Ahead -Inf', badScalar, z, s, 3, -Inf, 1}
  {'Ahead -2^31-1', badScalar, z, s, 3, -2^31 - 1, 1}
  {'Width 0', 'K_RSUM: Width must be at least 1.', z, s, 0, 0, 1}
  {'Width 0.9', 'K_RSUM: Width must be at least 1.', z, s, 0.9, 0, 1}
  {'Width -3', 'K_RSUM: Width must be at least 1.', z, s, -3, 0, 1}
  {'Out zeros(5,0)', 'K_RSUM: Out must hold at least as many elements as it has rows.', zeros(5, 0), s, 1, 0, 1}
  {'Signal short', 'K_RSUM: Signal must have at least as many elements as Out has rows.', z, s(1:5), 1, 0, 1}
  {'Option ''1'' is 49', bogus, z, s, 3, 1, '1'}
  % A scalar argument without a scalar value is refused by the host itself,
  % before any check of the plug-in (Option 0 would be refused after it).
  {'Width []', 'invalid conversion from real matrix to real scalar', z, s, [], 1, 0}
  {'Option []', 'invalid conversion from real matrix to real scalar', z, s, 3, 1, []}
  {'Ahead a cell', 'octave_base_value::double_value (): wrong type argument ''cell''', z, s, 3, {1}, 0}
};

failed = run_table('k__rsum', rsumCases);

failed += expect_error('four arguments', @() k__rsum(z, s, 1, 0), ...
                       'K_RSUM requires five input arguments.');
failed += expect_error('six arguments and a result', @() k__rsum(z, s, 1, 0, 1, 1), ...
                       'K_RSUM requires five input arguments.');
out = fresh(z);
failed += expect_error('one result', @() nthargout(1, @k__rsum, out, s, 1, 0, 1), ...
                       'K_RSUM requires zero output arguments.');
failed += expect_equal('one result leaves Out', out, z);

% The same variable as Out and Signal is refused, and left as it was.
x = fresh(s);
failed += expect_error('same variable twice', @() k__rsum(x, x, 2, 0, 1), ...
                       'K_RSUM: Out and Signal must not share storage.');
failed += expect_equal('same variable twice leaves it', x, s);

% Out shares its storage without the code saying so.  A literal is the
% constant stored in the code: the next run of the line gives Out the sums
% the previous call wrote.  ZEROS makes a new array every time.
before = zeros(2, 4);
for k = 1:2
  x = [0; 0];
  before(:, k) = x;
  k__rsum(x, [5; 6], 1, 0, 1);
  x = zeros(2, 1);
  before(:, k + 2) = x;
  k__rsum(x, [5; 6], 1, 0, 1);
end
failed += expect_equal('a literal Out holds the last sums', before(:, 1:2), [0 5; 0 6]);
failed += expect_equal('a zeros Out holds zeros', before(:, 3:4), zeros(2, 2));
% An argument of the user's own function shares the caller's variable.
x = zeros(3, 1);
sum_ones(x);
failed += expect_equal('Out as a function argument: the caller''s array changed', x, [1; 2; 3]);

failed += check_help('k__rsum', {'K__RSUM(OUT, SIGNAL, WIDTH, AHEAD, OPTION)', 'ZEROS', 'Example'});

printf('k__rsum: %d failure(s)\n', failed);
exit(failed > 0);
