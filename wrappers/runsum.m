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
%   AHEAD 0 (the default) is MOVSUM(X, [WIDTH-1 0]); WIDTH = 2*AHEAD + 1
%   centres the window, MOVSUM(X, WIDTH) for an odd WIDTH; WIDTH = N gives
%   cumulative sums.
%
%   X       Real or complex vector or matrix.  A row or a column is one
%           signal, and Y has its orientation; the columns of a matrix are
%           channels, each summed on its own.  Complex X is summed by its
%           real and imaginary parts: REAL(Y) and IMAG(Y) are, bit for bit,
%           RUNSUM of REAL(X) and of IMAG(X).
%   WIDTH   Whole number from 1 to 2^31-1.
%   AHEAD   Whole number from -2^31 to 2^31-1 (default 0).  A window that
%           lies wholly before X gives +0; one wholly after it gives what
%           the recursion is left with once every sample has left it (below).
%
%   RUNSUM is K__RSUM on a fresh output for each channel, so there is
%   nothing to share.  Any length of X works, also shorter than the window:
%   the window is cut to X.  An empty X gives an empty Y of its size.
%
%   Arithmetic.  Y(1) is summed in ascending order; every later output is
%   the previous one plus the sample entering the window, minus the sample
%   leaving it, so the cost per output does not depend on WIDTH, but an
%   output carries the rounding errors of every output before it.  A sample
%   lost in a much larger one stays lost after the large one has left, and
%   a NaN or Inf makes every later output NaN or Inf.  MOVSUM re-sums the
%   windows: it agrees within rounding, and bit for bit when every partial
%   sum is exact (whole numbers below 2^53, say).
%   Moving energy shows what that means.  A burst of 256 samples near 1e4
%   followed by quiet noise near 1e-4,
%     s = sin(2.1 * (1:10000)' .^ 2);
%     x = [1e4 * s(1:256); 1e-4 * s(257:end)];
%     e = runsum(x .^ 2, 256);
%   gives window sums near 1e10 during the burst; the rounding residue they
%   leave, about -8.65e-6, stays in every later output, while the true sums
%   there lie between 1.17e-6 and 1.4e-6.  All 9489 outputs from 512 on
%   are negative (the smallest -7.48e-6), and SQRT(E) is complex.  With
%   another signal the residue may as well be positive: then the energies
%   come out too large instead.  The remedies:
%   - Frames: sum L outputs at a time, each frame a new call that restarts
%     the recursion on its own samples (the recipe below).  The residue of
%     a burst then ends with the frame that holds it (with frames of 1024
%     outputs here: outputs 512 to 1024 stay negative, none after), and a
%     NaN reaches at most L + WIDTH - 1 outputs (for 0 <= AHEAD < WIDTH)
%     instead of all later ones: one NaN at sample 100 of 1000 with WIDTH
%     10 makes 901 outputs NaN in one call, 10 in MOVSUM, and at most 109
%     in frames of 100.  Each frame reads WIDTH - 1 samples more.
%   - Clamping, for sums that cannot be negative: E = MAX(RUNSUM(X .^ 2, W), 0),
%     and SQRT(E) for a moving RMS.  It removes the sign, not the error.
%
%   Frames: Y = RUNSUM(X, W, A) for a column X, L outputs at a time, each
%   frame given the samples its windows hold, from W-1-A before it to A
%   after it:
%     N = numel(x);
%     y = zeros(N, 1);
%     for first = 1:L:N                                  % outputs first ... last
%       last = min(N, first + L - 1);
%       from = max(1, min(first, first + A - W + 1));    % samples from ... to
%       to = min(N, last + max(0, A));
%       o = runsum(x(from:to), W, A);
%       y(first:last) = o(first - from + 1 : last - from + 1);
%     end
%   For a signal that arrives in blocks and must give the same bits as one
%   call over all of it, see RUNSUMSTREAM instead.
%
%   Refused, with the message below, so that nothing is converted quietly:
%   char, logical, integer and single arguments (convert with DOUBLE: the
%   plug-in computes in double, and a single result would be a rounding of
%   it), sparse ones (convert with FULL), a complex WIDTH or AHEAD, arrays
%   of more than two dimensions, and fractional WIDTH and AHEAD (which
%   K__RSUM would truncate).
%
%   Example:
%     runsum((1:6)', 3)       % [1 3 6 9 12 15]'
%     runsum(1:6, 3, 1)       % [3 6 9 12 15 11], centred
%
%   Errors (N samples per channel):
%     "runsum: called with too few arguments: use Y = runsum (X, WIDTH) or Y = runsum (X, WIDTH, AHEAD)"
%     "runsum: X must be double, not CLASS"  (also WIDTH, AHEAD)
%     "runsum: X must be full, not sparse"  (also WIDTH, AHEAD)
%     "runsum: WIDTH must be real, not complex"  (also AHEAD)
%     "runsum: X must be a vector or a matrix, not D-dimensional"
%     "runsum: WIDTH must be a scalar, not RxC"  (also AHEAD)
%     "runsum: WIDTH must be a whole number from 1 to 2^31-1, not V"
%     "runsum: AHEAD must be a whole number from -2^31 to 2^31-1, not V"
%     "runsum: X is too large: 2^31 or more samples per channel"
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
  if isreal (x)
    y = re;
  else
    y = complex (re, im);
  end
  if isa (x, 'single')
    y = single (y);
  end
  y = reshape (y, size (x));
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
  if isreal (x)
    y = re;
  else
    y = complex (re, im);
  end
  y = reshape (y, size (x));
end
