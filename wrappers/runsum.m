function y = runsum (x, Width, Ahead)
%RUNSUM  Running window sums of a signal, as a new array.
%   Y = RUNSUM(X, WIDTH) sums each window of WIDTH samples ending at the
%   current one, the window cut at the start of X, as MOVSUM(X, [WIDTH-1 0])
%   does:
%
%     Y(i) = X(max(1, i - WIDTH + 1)) + ... + X(i)
%
%   Y is a new array of the size of X.  Y = RUNSUM(X, WIDTH, AHEAD) ends
%   each window AHEAD samples after the current one, cut at both ends of X:
%
%     Y(i) = X(a) + ... + X(b),  a = max(1, i + AHEAD - WIDTH + 1),  b = min(N, i + AHEAD)
%
%   From MOVSUM: MOVSUM(X, [NB NA]) is RUNSUM(X, NB+NA+1, NA); MOVSUM(X, W)
%   is RUNSUM(X, W, (W-1)/2) for an odd W and RUNSUM(X, W, W/2-1) for an
%   even one.  The windows are cut at the ends of X as MOVSUM's default
%   ('Endpoints', 'shrink') cuts them.  There is no DIM argument: a matrix
%   is channels by columns, each summed on its own (transpose X to sum its
%   rows).  WIDTH = N gives cumulative sums, and RUNSUM(X, 1) is X.
%
%   X       Real or complex, double or single, vector or matrix.  A row or
%           a column is one signal, and Y has its orientation; the columns
%           of a matrix are channels.  Complex X is summed by its real and
%           imaginary parts: REAL(Y) and IMAG(Y) are, bit for bit, RUNSUM
%           of REAL(X) and of IMAG(X).  Single X is summed in double, from
%           its exact conversion, and Y is returned as single, as FILTER
%           returns single for single input.
%   WIDTH   Whole number from 1 to 2^31-1.
%   AHEAD   Whole number from -2^31 to 2^31-1 (default 0).  An output whose
%           window holds no sample of X (it lies wholly before or after X)
%           is +0.
%
%   Any length of X works, also shorter than the window: the window is cut
%   to X.  An empty X gives an empty Y of its size.
%
%   Arithmetic.  RUNSUM calls K__RSUM, whose cost per output does not
%   depend on WIDTH: each output is the previous one plus the sample
%   entering the window, minus the sample leaving it.  Three rules keep
%   that close to the exact window sums:
%   - A NaN or an infinite sample reaches only the outputs whose window
%     holds it: they are NaN where the window holds a NaN or both +Inf and
%     -Inf, else the infinity it holds, as the exact sums are.  The other
%     outputs are what they would be with that sample 0.
%   - The sums start afresh, from their window summed in ascending order,
%     at outputs 1, B+1, 2*B+1, ..., with B = max(2^16, 4*WIDTH) outputs,
%     whatever the signal.  So what the recursion keeps, the rounding
%     residue, a small sample lost in a huge one (1e16 beside samples near
%     1), and an Inf where a finite window sum overflows, lasts at most
%     until the next fresh start after it has left the window: at most
%     B + WIDTH - 1 outputs after it entered.  The residue does not grow
%     with the length of X.
%   - WIDTH 1 copies the samples, bit for bit (-0 and NaN payloads too).
%   MOVSUM re-sums the windows: RUNSUM agrees with it within rounding, and
%   bit for bit when every partial sum is exact (whole numbers below 2^53,
%   say).  Where the sum of a finite window overflows, both give +Inf or
%   -Inf for that window, and RUNSUM keeps it until the next fresh start:
%     runsum([1e308 1e308 1 2 3], 2)    % [1e308 Inf Inf Inf Inf]
%     movsum([1e308 1e308 1 2 3], [1 0])   % [1e308 Inf 1e308 3 5]
%   Within B outputs the residue of a loud stretch stays.  Moving energy
%   shows what that means.  A burst of 256 samples near 1e4 followed by
%   quiet noise near 1e-4,
%     s = sin(2.1 * (1:10000)' .^ 2);
%     x = [1e4 * s(1:256); 1e-4 * s(257:end)];
%     e = runsum(x .^ 2, 256);
%   gives window sums near 1e10 during the burst; the rounding residue they
%   leave, about -8.65e-6, stays in every later output up to the fresh
%   start at output 65537, while the true sums there lie between 1.17e-6
%   and 1.4e-6.  All 9489 outputs from 512 on are negative (the smallest
%   -7.48e-6), and SQRT(E) is complex.  With another signal the residue may
%   as well be positive.  For sums that cannot be negative, clamp them:
%   E = MAX(RUNSUM(X .^ 2, W), 0), and SQRT(E) for a moving RMS.  It
%   removes the sign, not the error.
%
%   For a signal that arrives in blocks, RUNSUMSTREAM gives the same bits
%   as one call over all of it.  The 32-bit Windows build of K__RSUM
%   computes in the x87 unit and can differ in the last bits.
%
%   Refused, with the message below, so that nothing is converted quietly:
%   char, logical and integer arguments (convert with DOUBLE), single WIDTH
%   and AHEAD, sparse ones (convert with FULL), a complex WIDTH or AHEAD,
%   arrays of more than two dimensions, and fractional WIDTH and AHEAD
%   (which K__RSUM would truncate).
%
%   Example:
%     runsum((1:6)', 3)       % [1 3 6 9 12 15]'
%     runsum(1:6, 3, 1)       % [3 6 9 12 15 11], centred: movsum(1:6, 3)
%     runsum(1:6, 4, 1)       % [3 6 10 14 18 15]: movsum(1:6, 4)
%     runsum([1 NaN 2 3 4], 2)   % [1 NaN NaN 5 7]: movsum's too
%
%   Errors (N samples per channel):
%     "runsum: called with too few arguments: use Y = runsum (X, WIDTH) or Y = runsum (X, WIDTH, AHEAD)"
%     "runsum: X must be double or single, not CLASS"
%     "runsum: WIDTH must be double, not CLASS"  (also AHEAD)
%     "runsum: X must be full, not sparse"  (also WIDTH, AHEAD)
%     "runsum: WIDTH must be real, not complex"  (also AHEAD)
%     "runsum: X must be a vector or a matrix, not D-dimensional"
%     "runsum: WIDTH must be a scalar, not RxC"  (also AHEAD)
%     "runsum: WIDTH must be a whole number from 1 to 2^31-1, not V"
%     "runsum: AHEAD must be a whole number from -2^31 to 2^31-1, not V"
%     "runsum: X is too large: 2^31 or more samples per channel"
%     "runsum: k__rsum is not a compiled plug-in on the path: add the archive's octave/ folder, which holds k__rsum.mex, not its top folder"
%
%   See also RUNSUMSTREAM, K__RSUM, MOVSUM, CUMSUM, VFIRFILTER.
  if nargin < 2
    error ('runsum:nargin', ...
           'runsum: called with too few arguments: use Y = runsum (X, WIDTH) or Y = runsum (X, WIDTH, AHEAD)');
  end
  if nargin < 3
    Ahead = 0;
  end
  requirePlugin ('runsum', 'k__rsum');
  requireDouble ('runsum', 'X', x, true, true);
  requireWhole ('runsum', 'WIDTH', Width, 1, 2^31 - 1);
  requireWhole ('runsum', 'AHEAD', Ahead, -2^31, 2^31 - 1);
  [n, c] = signalShape ('runsum', x);

  if Width == 1
    y = shifted (x, n, c, Ahead);
    return;
  end
  signals = reshape (x, n, c);
  re = zeros (n, c);
  im = zeros (n, c * ~isreal (x));
  % Outputs outside lowest ... highest have no sample in their window: +0.
  lowest = max (1, 1 - Ahead);
  highest = min (n, n + Width - 1 - Ahead);
  stretch = restartLength (Width);
  starts = lowest - mod (lowest - 1, stretch) : stretch : highest;
  if lowest > highest
    starts = [];
  end
  for channel = 1:c
    for start = starts
      lo = max (start, lowest);
      hi = min (start + stretch - 1, highest);
      first = max (1, lo + Ahead - Width + 1);
      samples = double (signals(first:min (n, hi + Ahead), channel));
      re(lo:hi, channel) = partSums (real (samples), first, lo, hi, Width, Ahead);
      if ~isempty (im)
        im(lo:hi, channel) = partSums (imag (samples), first, lo, hi, Width, Ahead);
      end
    end
  end
  % complex () last: Octave makes a complex array real, where its
  % imaginary parts are all 0, when it reshapes or converts it.
  y = reshape (re, size (x));
  if isa (x, 'single')
    y = single (y);
  end
  if ~isreal (x)
    im = reshape (im, size (x));
    if isa (x, 'single')
      im = single (im);
    end
    y = complex (y, im);
  end
end

% The sums of one stretch between fresh starts (WINDOWSUMS' arguments).  A
% NaN or infinite sample makes the recursion's sum NaN or infinite from the
% output it enters on, and so does an overflow: a finite last sum shows
% that neither happened, and only then is the recursion's every sum the
% result.  Otherwise the stretch is summed again with those samples as +0,
% and each window that holds one gets its exact sum's NaN or infinity.
function sums = partSums (part, first, lo, hi, Width, Ahead)
  sums = windowSums (part, first, lo, hi, Width, Ahead);
  if ~isfinite (sums(end))
    finite = part;
    finite(~isfinite (part)) = 0;
    sums = keepNonFinite (windowSums (finite, first, lo, hi, Width, Ahead), ...
                          part, first, lo, hi, Width, Ahead);
  end
end

% WIDTH 1: each output is the sample AHEAD after it, bit for bit, or +0
% where that lies outside X.
function y = shifted (x, n, c, Ahead)
  if Ahead == 0
    y = x;
    return;
  end
  signals = reshape (x, n, c);
  re = zeros (n, c, class (x));
  im = re;
  from = max (1, 1 - Ahead);
  to = min (n, n - Ahead);
  if from <= to
    re(from:to, :) = real (signals(from + Ahead:to + Ahead, :));
    % imag of the whole of X, since Octave makes an indexed complex array
    % real where its imaginary parts are all 0, and so would lose a -0.
    if ~isreal (x)
      parts = imag (signals);
      im(from:to, :) = parts(from + Ahead:to + Ahead, :);
    end
  end
  y = reshape (re, size (x));
  if ~isreal (x)
    y = complex (y, reshape (im, size (x)));
  end
end

%!assert (runsum ((1:6)', 3), [1 3 6 9 12 15]')
%!assert (runsum (1:6, 3, 1), movsum (1:6, 3))
%!assert (runsum (1:6, 4, 1), movsum (1:6, 4))
%!assert (runsum (1:10, 6, 3), movsum (1:10, [2 3]))
%!assert (runsum ([1 NaN 2 3 4], 2), movsum ([1 NaN 2 3 4], [1 0]))
%!assert (runsum ([1 Inf -Inf 3 4], 2), [1 Inf NaN -Inf 7])
%!assert (runsum ([1e308 1e308 1 2 3], 2), [1e308 Inf Inf Inf Inf])
%!assert (runsum ([-0 2 3], 1), [-0 2 3])
%!assert (runsum (single ([1 2 3]), 2), single ([1 3 5]))
%!assert (runsum ([1 2; 3 4; 5 6], 2), movsum ([1 2; 3 4; 5 6], [1 0]))
%!error <runsum: X must be double or single, not int8> runsum (int8 ([1 2]), 2)
%!error <runsum: WIDTH must be a whole number from 1 to 2\^31-1, not 0> runsum ([1 2], 0)
