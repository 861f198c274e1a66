function y = vfirByParts (x, Bank, selectors, Shift, n, c, finish)
% The filter of the function layer: X, N samples by C channels (any shape
% holding them column by column), filtered with BANK; each real part of
% the result, N*C doubles as an N-by-C array, goes through FINISH (its
% shape and class), and a complex result is assembled from the finished
% parts last, so that it stays complex.  X and BANK may be real or
% complex, double or single: each part is converted to double on its own,
% exactly, and a complex argument counts as complex even when its
% imaginary parts are all 0 (which Octave would drop on conversion).
% SELECTORS holds one selector per sample, checked already: N of them
% that every channel shares, or N*C, column by column, a column for each.  With F the real filter below:
%   real BANK, complex X:     complex (F (BANK, real X), F (BANK, imag X))
%   complex BANK, real X:     complex (F (real BANK, X), F (imag BANK, X))
%   complex BANK, complex X:  F (Br, Xr) - F (Bi, Xi) and F (Br, Xi) + F (Bi, Xr),
%                             each F formed on its own, then one rounded
%                             subtraction or addition.
% These are the bits every host of the layer gives.
  if isreal (x)
    xr = double (x);
  else
    xr = double (real (x));
    xi = double (imag (x));
  end
  if isreal (Bank)
    br = double (Bank);
    if isreal (x)
      y = finish (channels (xr, br, selectors, Shift, n, c));
    else
      y = complex (finish (channels (xr, br, selectors, Shift, n, c)), ...
                   finish (channels (xi, br, selectors, Shift, n, c)));
    end
    return;
  end
  br = double (real (Bank));
  bi = double (imag (Bank));
  if isreal (x)
    y = complex (finish (channels (xr, br, selectors, Shift, n, c)), ...
                 finish (channels (xr, bi, selectors, Shift, n, c)));
  else
    y = complex (finish (channels (xr, br, selectors, Shift, n, c) - channels (xi, bi, selectors, Shift, n, c)), ...
                 finish (channels (xi, br, selectors, Shift, n, c) + channels (xr, bi, selectors, Shift, n, c)));
  end
end

% F: each channel of the real PART filtered as k__vfir filters it into a
% fresh zero output of its own.  Channels with selectors of their own go
% through one call over all of them, column after column: an output whose
% samples all lie in its own channel adds the same terms in the same order
% as a call over that channel alone.  Only the first HEAD outputs of a
% channel (whose samples reach before its start) and its last TAIL (beyond
% its end) would read a neighbour's; each channel's are formed again by a
% call over its own samples that they need, as the frames of help k__vfir
% are.  Channels that share their selectors (N of them) have a call each
% instead, which needs no copy of them per channel, and so do channels
% whose ends are most of them or that hold together more samples than
% k__vfir takes in one array (2^31).
function y = channels (part, Bank, selectors, Shift, n, c)
  taps = size (Bank, 2);
  head = min (n, max (0, taps - 1 - Shift));
  tail = min (n, max (0, Shift));
  if c == 1
    y = reshape (filterPart (part, Bank, selectors, Shift, n), n, 1);
    return;
  end
  shared = numel (selectors) == n;
  if ~shared
    selectors = reshape (selectors, n, c);
  end
  if shared || 2 * (head + tail) > n || n * c >= 2^31
    y = zeros (n, c);
    for channel = 1:c
      if shared
        own = selectors;
      else
        own = selectors(:, channel);
      end
      y(:, channel) = filterPart (part(:, channel), Bank, own, Shift, n);
    end
    return;
  end
  y = reshape (filterPart (part, Bank, selectors, Shift, n * c), n, c);
  if taps == 0
    return;
  end
  % Head outputs 1 ... HEAD read samples 1 ... HEAD + SHIFT at most; tail
  % outputs read from K-1-SHIFT samples before the first of them.
  headSamples = min (n, head + max (0, Shift));
  tailFrom = max (1, n - tail + 1 - max (0, taps - 1 - Shift));
  for channel = 1:c
    if channel > 1 && head > 0
      o = filterPart (part(1:headSamples, channel), Bank, selectors(1:headSamples, channel), Shift, headSamples);
      y(1:head, channel) = o(1:head);
    end
    if channel < c && tail > 0
      o = filterPart (part(tailFrom:n, channel), Bank, selectors(tailFrom:n, channel), Shift, n - tailFrom + 1);
      y(n - tail + 1:n, channel) = o(end - tail + 1:end);
    end
  end
end

% The first M samples of PART filtered into a fresh zero row: k__vfir adds
% into its first argument and takes the number of outputs from its columns.
function out = filterPart (part, Bank, selectors, Shift, m)
  out = zeros (1, m);
  k__vfir (out, part, Bank, selectors, Shift);
end
