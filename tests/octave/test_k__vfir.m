% k__vfir in the host: results, refusals with Out unchanged, shapes, and
% the same variable passed twice.  Exits non-zero on any failure.
plugin_test_helpers;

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
  {'Shift 1.9', [12 124 248 496 960], z, s, t, o, 1.9}
  {'Shift -0.9', [1 12 124 248 496], z, s, t, o, -0.9}
  {'longer Signal and Select', [1 12 124], [0 0 0], s, t, [1 1 1 NaN 0], 0}
  {'negative Shift', [0 1 12 124 248], z, s, t, o, -1}
  {'Shift past K-1', [248 496 960 1600 0], z, s, t, o, 3}
  {'largest Shift', o, o, s, t, o, 2147483647}
  {'smallest Shift', o, o, s, t, o, -2147483648}
  {'Out zeros(5,0)', zeros(5, 0), zeros(5, 0), s, t, o, 0}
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

failed += check_help('k__vfir', {'K__VFIR(OUT, SIGNAL, BANK, SELECT, SHIFT)', 'ZEROS', 'Example'});

printf('k__vfir: %d failure(s)\n', failed);
exit(failed > 0);
