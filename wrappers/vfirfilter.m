function y = vfirfilter (Bank, Select, x, Shift)
%VFIRFILTER  Filter a signal with a filter chosen anew for every output.
%   Y = VFIRFILTER(BANK, SELECT, X) filters X with the filters in the rows of
%   BANK, row SELECT(i) for output i, causally as FILTER(B, 1, X) filters
%   with one row B: output i is
%
%     Y(i) = sum over k = 1 ... K of BANK(SELECT(i), k) * X(i - k + 1)
%
%   with the samples before X(1) taken as 0.  Y is a new array of the size
%   of X.  Y = VFIRFILTER(BANK, SELECT, X, SHIFT) takes each output SHIFT
%   samples later in the convolution, Y(i) = sum of BANK(SELECT(i), k) *
%   X(i + SHIFT - k + 1), the samples after the end taken as 0 too: SHIFT 0
%   (the default) is causal, (K-1)/2 centres an odd filter, K-1 looks K-1
%   samples ahead.
%
%   BANK    Real A-by-K matrix: row r holds the K taps of filter r, tap 1
%           multiplying the newest sample.  One filter is a row, [b0 b1 b2].
%   SELECT  The row of BANK for each output: a scalar (one filter for every
%           output), a vector with one element per sample, or, for a matrix
%           X, a matrix of X's size (one column of selectors per channel).
%           Each must be a whole number from 1 to A.
%   X       Real or complex vector or matrix.  A row or a column is one
%           signal, and Y has its orientation; the columns of a matrix are
%           channels, each filtered on its own.  Complex X is filtered by
%           its real and imaginary parts: REAL(Y) and IMAG(Y) are, bit for
%           bit, VFIRFILTER of REAL(X) and of IMAG(X).
%   SHIFT   Whole number from -2^31 to 2^31-1 (default 0).
%
%   Each output adds its terms in ascending sample index (oldest sample
%   first), each product rounded to double before it is added, as K__VFIR
%   does; VFIRFILTER is K__VFIR on a fresh output for each channel, so
%   there is nothing to share and nothing accumulates from an earlier call.
%   With one filter and SHIFT 0 that is the order FILTER(B, 1, X) adds in,
%   and Y equals it bit for bit, except that where FILTER gives -0 (every
%   term of an output -0) VFIRFILTER gives +0.
%
%   Any length of X works, also shorter than the filter: every output adds
%   the terms whose samples lie in X, and an output whose samples all lie
%   outside X (SHIFT beyond the end, say) is 0.  An empty X gives an empty
%   Y of its size.
%
%   Refused, with the message below, so that nothing is converted quietly:
%   char (SHIFT = '0' would act as 48), logical, integer and single
%   arguments (convert with DOUBLE: the plug-in computes in double, and a
%   single result would be a rounding of it), sparse ones (convert with
%   FULL), a complex BANK, SELECT or SHIFT, arrays of more than two
%   dimensions, fractional selectors and shifts (which K__VFIR would
%   truncate), and a column BANK with the scalar SELECT 1 for a signal of
%   more than one sample: a column is A filters of one tap each, and one
%   selector for every output picks only the first of them, so the taps
%   of one filter were surely meant, as a row.  (A column BANK with a
%   selector per sample is a bank of gains, and works even when every
%   selector happens to be 1.)
%
%   Example: a 3-tap moving average that switches to a difference halfway.
%     x = sin((1:8) / 2);
%     y = vfirfilter([[1 1 1] / 3; [1 -1 0]], [1 1 1 1 2 2 2 2], x);
%   Four channels, each with its own selectors:
%     Y = vfirfilter(bank, randi(size(bank, 1), 1000, 4), randn(1000, 4));
%
%   Errors (N samples per channel, C channels, A rows of BANK):
%     "vfirfilter: called with too few arguments: use Y = vfirfilter (BANK, SELECT, X) or Y = vfirfilter (BANK, SELECT, X, SHIFT)"
%     "vfirfilter: BANK must be double, not CLASS"  (also SELECT, X, SHIFT)
%     "vfirfilter: BANK must be full, not sparse"  (also SELECT, X, SHIFT)
%     "vfirfilter: BANK must be real, not complex"  (also SELECT, SHIFT)
%     "vfirfilter: BANK must be a vector or a matrix, not D-dimensional"
%         (also SELECT, X)
%     "vfirfilter: SHIFT must be a scalar, not RxC"
%     "vfirfilter: SHIFT must be a whole number from -2^31 to 2^31-1, not V"
%     "vfirfilter: BANK is too large: 2^31 or more rows, taps or elements"
%     "vfirfilter: X is too large: 2^31 or more samples per channel"
%     "vfirfilter: SELECT is RxC: give a scalar, N row numbers (one per sample) or NxC (one column per channel of X)"
%     "vfirfilter: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A"
%         the first bad selector, by its index (SELECT(I,J) in a matrix)
%         and its value
%     "vfirfilter: BANK is a column of A one-tap filters and SELECT is 1 for every output: give the taps of one filter as a row, BANK.'"
%
%   See also VFIRSTREAM, K__VFIR, FILTER, RUNSUM.
  if nargin < 3
    error ('vfirfilter:nargin', ...
           'vfirfilter: called with too few arguments: use Y = vfirfilter (BANK, SELECT, X) or Y = vfirfilter (BANK, SELECT, X, SHIFT)');
  end
  if nargin < 4
    Shift = 0;
  end
  requireDouble ('vfirfilter', 'BANK', Bank, false);
  requireDouble ('vfirfilter', 'SELECT', Select, false);
  requireDouble ('vfirfilter', 'X', x, true);
  requireWhole ('vfirfilter', 'SHIFT', Shift, -2^31, 2^31 - 1);
  if max ([size(Bank), numel(Bank)]) >= 2^31
    error ('vfirfilter:size', 'vfirfilter: BANK is too large: 2^31 or more rows, taps or elements');
  end
  [n, c] = signalShape ('vfirfilter', x);
  if ~(numel (Select) == 1 || (numel (Select) == n && (min (size (Select)) <= 1)) ...
       || isequal (size (Select), [n c]))
    error ('vfirfilter:selectSize', ...
           'vfirfilter: SELECT is %dx%d: give a scalar, %d row numbers (one per sample) or %dx%d (one column per channel of X)', ...
           size (Select, 1), size (Select, 2), n, n, c);
  end
  rows = size (Bank, 1);
  requireRows ('vfirfilter', Select, rows);
  if size (Bank, 2) == 1 && rows > 1 && numel (Select) == 1 && Select == 1 && n > 1
    error ('vfirfilter:columnBank', ...
           'vfirfilter: BANK is a column of %d one-tap filters and SELECT is 1 for every output: give the taps of one filter as a row, BANK.''', ...
           rows);
  end

  signals = reshape (x, n, c);
  if numel (Select) == 1
    selectors = repmat (Select, n, c);
  elseif numel (Select) == n
    selectors = repmat (Select(:), 1, c);
  else
    selectors = Select;
  end
  out = filterChannels (real (signals), Bank, selectors, Shift);
  if ~isreal (x)
    out = complex (out, filterChannels (imag (signals), Bank, selectors, Shift));
  end
  y = reshape (out, size (x));
end

% Each channel (column) of PART with its column of selectors, into an
% output of its own: k__vfir adds into its first argument and takes N from
% its columns, so each output is a fresh row.
function out = filterChannels (part, Bank, selectors, Shift)
  out = zeros (size (part));
  for channel = 1:size (part, 2)
    column = zeros (1, size (part, 1));
    k__vfir (column, part(:, channel), Bank, selectors(:, channel), Shift);
    out(:, channel) = column;
  end
end
