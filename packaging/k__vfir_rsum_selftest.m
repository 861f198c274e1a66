function ok = k__vfir_rsum_selftest ()
%K__VFIR_RSUM_SELFTEST  Calls both plug-ins on known inputs and prints PASS or FAIL.
%   K__VFIR_RSUM_SELFTEST() calls K__VFIR and K__RSUM on small inputs whose
%   results are known exactly, compares every result bit for bit, prints one
%   line per case and then "PASS" or "FAIL".  OK = K__VFIR_RSUM_SELFTEST()
%   also returns true when every case passed.  It names the plug-in files
%   the path finds: in Octave those must be the .mex files (put the octave/
%   folder of the archive on the path, not the top one).
%
%   See also K__VFIR, K__RSUM, K__VFIR_RSUM_VERSION.
  fprintf('k__vfir_rsum %s self-test\n', k__vfir_rsum_version());
  fprintf('  k__vfir: %s\n  k__rsum: %s\n', which('k__vfir'), which('k__rsum'));
  failures = 0;
  failures = failures + vfirCase('two rows, causal', [1 2 4 8 16], [1 10 100; 2 20 200], ...
                                 [1 2 1 2 1], 0, [1 24 124 496 496]);
  failures = failures + vfirCase('one row, centred', [1 2 3 4], [1 1 1], [1 1 1 1], 1, [3 6 9 7]);
  failures = failures + vfirCase('look-ahead beyond the signal', [1 2 3], [1 10], [1 1 1], 5, [0 0 0]);
  failures = failures + rsumCase('centred window', [1; 2; 4; 8; 16; 32], 3, 1, [3; 7; 14; 28; 56; 48]);
  failures = failures + rsumCase('cumulative sums', [1; 2; 3; 4], 4, 0, [1; 3; 6; 10]);
  failures = failures + rsumCase('window wholly before the signal', [1; 2; 3], 1, -5, [0; 0; 0]);
  if (failures == 0)
    disp('PASS');
  else
    fprintf('FAIL (%d of 6 cases)\n', failures);
  end
  if (nargout > 0)
    ok = (failures == 0);
  end
end

function failed = vfirCase (what, signal, bank, select, shift, expected)
  out = zeros(1, numel(expected));
  message = '';
  try
    k__vfir(out, signal, bank, select, shift);
  catch err
    message = err.message;
  end
  failed = report(['k__vfir, ' what], out, expected, message);
end

function failed = rsumCase (what, signal, width, ahead, expected)
  out = zeros(numel(expected), 1);
  message = '';
  try
    k__rsum(out, signal, width, ahead, 1);
  catch err
    message = err.message;
  end
  failed = report(['k__rsum, ' what], out, expected, message);
end

function failed = report (what, out, expected, message)
  failed = ~isempty(message) || ~isequal(size(out), size(expected)) || ...
           ~isequal(typecast(out(:), 'uint64'), typecast(expected(:), 'uint64'));
  if (~isempty(message))
    what = [what ': ' message];
  end
  if (failed)
    fprintf('  FAIL %s\n', what);
  else
    fprintf('  PASS %s\n', what);
  end
end
