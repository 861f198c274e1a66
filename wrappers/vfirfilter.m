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
%   BANK    A-by-K matrix, real or complex, double or single, with at least
%           one row: row r holds the K taps of filter r, tap 1 multiplying
%           the newest sample.  One filter is a row, [b0 b1 b2].
%   SELECT  The row of BANK for each output: a scalar (one filter for every
%           output), a vector with one element per sample, or, for a matrix
%           X, a matrix of X's size (one column of selectors per channel).
%           Each must be a whole number from 1 to A, in a real double array.
%   X       Real or complex vector or matrix, double or single.  A row or a
%           column is one signal, and Y has its orientation; the columns of
%           a matrix are channels, each filtered on its own.
%   SHIFT   Whole number from -2^31 to 2^31-1 (default 0).
%
%   Each output adds its terms in ascending sample index (oldest sample
%   first), each product rounded to double before it is added, as K__VFIR
%   does; VFIRFILTER is K__VFIR on a fresh zero output for each channel
%   (call it F), so there is nothing to share and nothing accumulates from
%   an earlier call.  With one filter and SHIFT 0 that is the order
%   FILTER(B, 1, X) adds in, and Y equals it bit for bit, except that where
%   FILTER gives -0 (every term of an output -0) VFIRFILTER gives +0.
%
%   Complex data is filtered by its real and imaginary parts, each by F,
%   in this order (Br, Bi, Xr, Xi the real and imaginary parts):
%     real BANK, complex X:   COMPLEX(F(BANK, Xr), F(BANK, Xi))
%     complex BANK, real X:   COMPLEX(F(Br, X), F(Bi, X))
%     both complex:           F(Br, Xr) - F(Bi, Xi) + i*(F(Br, Xi) + F(Bi, Xr)),
%                             each F formed on its own, then one rounded
%                             subtraction and one rounded addition
%   The first two equal FILTER bit for bit as above, on finite data.  A
%   complex argument counts as complex even where its imaginary parts are
%   all 0 (0 times an Inf sample is NaN there).  With both complex, FILTER multiplies complex numbers term by term, and
%   the two differ by rounding: a few units of the last digit of the terms'
%   magnitudes, about 2e-16 of the largest output on random data.
%
%   Single X or BANK is converted to double (exactly), filtered in double
%   and Y returned as single, rounded once: the class that FILTER returns
%   for single data, without its single-precision sums.
%
%   Any length of X works, also shorter than the filter: every output adds
%   the terms whose samples lie in X, and an output whose samples all lie
%   outside X (SHIFT beyond the end, say) is 0.  An empty X gives an empty
%   Y of its size.
%
%   From FILTER, CONV and MOVSUM, for a row X of N samples and one filter
%   B of K taps:
%     FILTER(B, 1, X)          VFIRFILTER(B, 1, X), bit for bit (+0 for -0);
%                              for a matrix X, the same by columns; along
%                              rows of two samples or more, VFIRFILTER(B,
%                              1, X.').'
%     CONV(X, B)               VFIRFILTER(B, 1, [X zeros(1, K-1)]); for a
%                              column X, [X; zeros(K-1, 1)] gives it as a
%                              column
%     CONV(X, B, 'same')       VFIRFILTER(B, 1, X, floor(K/2))
%     CONV(X, B, 'valid')      Y = VFIRFILTER(B, 1, X, K-1); Y(1:N-K+1)
%     MOVSUM(X, [NB NA])       VFIRFILTER(ones(1, NB+NA+1), 1, X, NA)
%                              (RUNSUM is the faster way to that one)
%   CONV and MOVSUM add in other orders than VFIRFILTER does: their results
%   agree within rounding, and bit for bit on whole numbers.  FILTER(B, A, X)
%   with feedback (A other than 1) has no counterpart here.
%
%   The cost over K__VFIR's own calls is the checks (a pass or two over
%   SELECT), the output and, for a scalar SELECT, a selector per sample;
%   complex data adds the copies of its parts, single data the conversions.
%   Several channels with a column of selectors each go through one call.
%
%   Refused, with the message below, so that nothing is converted quietly:
%   char (SHIFT = '0' would act as 48), logical and integer arguments
%   (convert with DOUBLE), single SELECT and SHIFT, sparse arguments
%   (convert with FULL), a complex SELECT or SHIFT, arrays of more than two
%   dimensions, a BANK without rows, fractional selectors and shifts
%   (which K__VFIR would truncate), and a column BANK with the scalar
%   SELECT 1 for a signal of more than one sample: a column is A filters of
%   one tap each, and one selector for every output picks only the first
%   of them, so the taps of one filter were surely meant, as a row.  (A
%   column BANK with a selector per sample is a bank of gains, and works
%   even when every selector happens to be 1.)
%
%   Example: a 3-tap moving average that switches to a difference halfway.
%     x = sin((1:8) / 2);
%     y = vfirfilter([[1 1 1] / 3; [1 -1 0]], [1 1 1 1 2 2 2 2], x);
%   Four channels, each with its own selectors:
%     bank = [[1 1 1] / 3; [1 -1 0]; [1 0 -1] / 2];
%     Y = vfirfilter(bank, randi(size(bank, 1), 1000, 4), randn(1000, 4));
%
%   Errors (N samples per channel, C channels, A rows of BANK):
%     "vfirfilter: called with too few arguments: use Y = vfirfilter (BANK, SELECT, X) or Y = vfirfilter (BANK, SELECT, X, SHIFT)"
%     "vfirfilter: k__vfir is not a compiled plug-in on the path: add the archive's octave/ folder, which holds k__vfir.mex, not its top folder"
%         in GNU Octave, with the archive's top folder on the path (MATLAB
%         names the top folder and its file for the platform instead)
%     "vfirfilter: BANK must be double or single, not CLASS"  (also X)
%     "vfirfilter: SELECT must be double, not CLASS"  (also SHIFT)
%     "vfirfilter: BANK must be full, not sparse"  (also SELECT, X, SHIFT)
%     "vfirfilter: SELECT must be real, not complex"  (also SHIFT)
%     "vfirfilter: BANK must be a vector or a matrix, not D-dimensional"
%         (also SELECT, X)
%     "vfirfilter: BANK is 0xK, with no filter: give at least one row of taps"
%     "vfirfilter: BANK is too large: 2^31 or more rows, taps or elements"
%     "vfirfilter: SHIFT must be a scalar, not RxC"
%     "vfirfilter: SHIFT must be a whole number from -2^31 to 2^31-1, not V"
%     "vfirfilter: X is too large: 2^31 or more samples per channel"
%     "vfirfilter: SELECT is RxC: give a scalar, N row numbers (one per sample) or NxC (one column per channel of X)"
%     "vfirfilter: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A"
%         the first bad selector, by its index (SELECT(I,J) in a matrix)
%         and its value
%     "vfirfilter: BANK is a column of A one-tap filters and SELECT is 1 for every output: give the taps of one filter as a row, BANK.'"
%
%   See also VFIRSTREAM, K__VFIR, FILTER, CONV, RUNSUM.
  if nargin < 3
    error ('vfirfilter:nargin', ...
           'vfirfilter: called with too few arguments: use Y = vfirfilter (BANK, SELECT, X) or Y = vfirfilter (BANK, SELECT, X, SHIFT)');
  end
  if nargin < 4
    Shift = 0;
  end
  requirePlugin ('vfirfilter', 'k__vfir');
  requireBank ('vfirfilter', Bank);
  requireDouble ('vfirfilter', 'SELECT', Select, false);
  requireDouble ('vfirfilter', 'X', x, true, true);
  requireWhole ('vfirfilter', 'SHIFT', Shift, -2^31, 2^31 - 1);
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

  % One selector per sample, shared by the channels, or a column of them
  % for each channel: a scalar is made the first, SELECT is either as it is.
  if numel (Select) == 1
    selectors(1:n, 1) = Select;
  else
    selectors = Select;
  end
  if isa (x, 'single') || isa (Bank, 'single')
    finish = @(part) single (reshape (part, size (x)));
  else
    finish = @(part) reshape (part, size (x));
  end
  y = vfirByParts (x, Bank, selectors, Shift, n, c, finish);
end

% Checks that "pkg test" and "test vfirfilter" run (Octave only).
%!test
%! x = sin ((1:8) / 2);
%! y = vfirfilter ([[1 1 1] / 3; [1 -1 0]], [1 1 1 1 2 2 2 2], x);
%! f1 = filter ([1 1 1] / 3, 1, x);
%! f2 = filter ([1 -1 0], 1, x);
%! assert (y, [f1(1:4), f2(5:8)]);
%!test
%! X = randn (100, 4);
%! b = [0.5 -1 2 0.25];
%! assert (vfirfilter (b, 1, X), filter (b, 1, X));
%! assert (vfirfilter (b, 1, X(:, 1).').', filter (b, 1, X(:, 1)));
%!test
%! x = randi (9, 1, 20);
%! b = [1 -2 3 1];
%! assert (vfirfilter (b, 1, [x zeros(1, 3)]), conv (x, b));
%! assert (vfirfilter (b, 1, x, 2), conv (x, b, 'same'));
%! y = vfirfilter (b, 1, x, 3);
%! assert (y(1:17), conv (x, b, 'valid'));
%!test
%! b = complex ([1 2 3], [0.5 -1 2]);
%! x = randn (50, 1);
%! assert (vfirfilter (b, 1, x), filter (b, 1, x));
%! assert (class (vfirfilter (b, 1, single (x))), 'single');
%!error <BANK is 0x0, with no filter> vfirfilter ([], 1, [1 2])
%!error <SELECT\(2\) = 1.5 is not a row of BANK> vfirfilter ([1 2; 3 4], [1 1.5], [1 2])
%!error <X must be double or single, not int8> vfirfilter (1, 1, int8 ([1 2]))
