function [y, state] = runsumstream (varargin)
%RUNSUMSTREAM  RUNSUM on a signal that arrives in blocks.
%   STATE = RUNSUMSTREAM(WIDTH) starts a stream of running sums over WIDTH
%   samples; STATE = RUNSUMSTREAM(WIDTH, AHEAD) with AHEAD as in RUNSUM
%   (default 0).  [Y, STATE] = RUNSUMSTREAM(STATE, X) takes the next block X
%   of the signal (a vector) and returns the outputs that are now complete.
%   Y = RUNSUMSTREAM(STATE) ends the stream and returns the outputs still
%   held back.  Together, in order, the Ys are RUNSUM(XALL, WIDTH, AHEAD)
%   of the whole signal XALL, bit for bit, however the signal is split
%   (into empty blocks and blocks of one sample too): the same fresh starts
%   every B = max(2^16, 4*WIDTH) outputs, counted from the first output of
%   the stream, and the same NaN and infinite outputs.
%
%   With AHEAD <= 0 every block returns as many outputs as it has samples,
%   and the end returns none.  With AHEAD > 0 output i needs the samples up
%   to i + AHEAD: each block returns the outputs whose look-ahead has
%   arrived, always holding back the last AHEAD, and the end returns those.
%
%   A state is a value, not a handle: each call returns the state after
%   its block, and passing an older state again continues from there, as
%   if the blocks after it had not come.  It carries the running sum of the
%   last output and the samples still to leave the window, so a block
%   costs about as much as WIDTH plus its own length in samples.  A state
%   that runsumstream did not return as it is (a field missing, added, of
%   another class or size, or counts that do not fit together) is refused.
%   RUNSUMSTREAM continues K__RSUM's recursion itself, in its order (the
%   previous sum plus the entering sample, minus the leaving one, each
%   rounded to double, the terms added in order by a call of K__RSUM), so
%   it gives the bits of the 64-bit builds; the 32-bit Windows build
%   computes in the x87 unit and can differ.
%
%   X may be a row or a column; Y has X's orientation (for a scalar or an
%   empty X, that of the stream's earlier blocks, a column at first).  X
%   may be complex, as in RUNSUM, and single: Y is then single (the end
%   returns single if the last block that held samples was single); the
%   sums are in double, so a stream of single blocks gives RUNSUM's bits
%   for the single signal.  One stream is one signal: for several
%   channels, keep one state for each.  Refused arguments and the messages
%   are those of RUNSUM, headed by "runsumstream:", and:
%     "runsumstream: called with M arguments: use STATE = runsumstream (WIDTH) or STATE = runsumstream (WIDTH, AHEAD)"
%     "runsumstream: called with M arguments: use [Y, STATE] = runsumstream (STATE, X) or Y = runsumstream (STATE)"
%     "runsumstream: STATE must be a state that runsumstream returned"
%     "runsumstream: the stream has ended: start a new one with runsumstream (WIDTH, AHEAD)"
%     "runsumstream: X must be a vector (one block of one signal), not RxC"
%     "runsumstream: k__rsum is not a compiled plug-in on the path: add the archive's octave/ folder, which holds k__rsum.mex, not its top folder"
%
%   Example: blocks of 64 samples.
%     x = randn(1000, 1);
%     s = runsumstream(10);
%     y = [];
%     for first = 1:64:1000
%       [part, s] = runsumstream(s, x(first:min(1000, first + 63)));
%       y = [y; part];
%     end
%     y = [y; runsumstream(s)];    % isequal(y, runsum(x, 10))
%
%   See also RUNSUM, K__RSUM, VFIRSTREAM.
  requirePlugin ('runsumstream', 'k__rsum');
  if nargin >= 1 && isstruct (varargin{1})
    state = varargin{1};
    if ~isState (state)
      error ('runsumstream:state', 'runsumstream: STATE must be a state that runsumstream returned');
    end
    if state.ended
      error ('runsumstream:ended', ...
             'runsumstream: the stream has ended: start a new one with runsumstream (WIDTH, AHEAD)');
    end
    if nargin == 1
      [y, state] = nextOutputs (state, zeros (0, 1), true);
    elseif nargin == 2
      x = varargin{2};
      requireDouble ('runsumstream', 'X', x, true, true);
      if min (size (x)) > 1
        error ('runsumstream:block', ...
               'runsumstream: X must be a vector (one block of one signal), not %dx%d', ...
               size (x, 1), size (x, 2));
      end
      if numel (x) > 1
        state.row = size (x, 1) == 1;
      end
      if numel (x) >= 1
        state.single = isa (x, 'single');
      end
      [y, state] = nextOutputs (state, x(:), false);
    else
      error ('runsumstream:nargin', ...
             'runsumstream: called with %d arguments: use [Y, STATE] = runsumstream (STATE, X) or Y = runsumstream (STATE)', ...
             nargin);
    end
  elseif nargin == 1 || nargin == 2
    y = newStream (varargin{:});
  else
    error ('runsumstream:nargin', ...
           'runsumstream: called with %d arguments: use STATE = runsumstream (WIDTH) or STATE = runsumstream (WIDTH, AHEAD)', ...
           nargin);
  end
end

function state = newStream (Width, Ahead)
  if nargin < 2
    Ahead = 0;
  end
  requireWhole ('runsumstream', 'WIDTH', Width, 1, 2^31 - 1);
  requireWhole ('runsumstream', 'AHEAD', Ahead, -2^31, 2^31 - 1);
  % history: the samples first ... received (received = first + numel - 1),
  % from the first one a later output reads; previous: the running sum of
  % the last output, before a NaN, an infinity or an empty window set it.
  state = struct ('kind', 'runsumstream', 'width', Width, 'ahead', Ahead, ...
                  'history', zeros (0, 1), 'first', 1, 'previous', 0, ...
                  'emitted', 0, 'row', false, 'single', false, 'ended', false);
end

% Whether STATE is whole: the fields newStream makes, each of its class and
% size, and the counts consistent with each other (the outputs emitted and
% the first sample kept follow from the samples received).  The samples'
% values cannot be checked.
function ok = isState (state)
  names = {'kind', 'width', 'ahead', 'history', 'first', 'previous', 'emitted', 'row', 'single', 'ended'};
  ok = isscalar (state) && numel (fieldnames (state)) == numel (names) && all (isfield (state, names));
  if ~ok
    return;
  end
  flag = @(value) islogical (value) && isscalar (value);
  ok = strcmp (state.kind, 'runsumstream') ...
       && isWhole (state.width, 1, 2^31 - 1) && isWhole (state.ahead, -2^31, 2^31 - 1) ...
       && isa (state.history, 'double') && ~issparse (state.history) ...
       && ndims (state.history) == 2 && size (state.history, 2) == 1 ...
       && isWhole (state.first, 1, 2^53) && isWhole (state.emitted, 0, 2^53) ...
       && isa (state.previous, 'double') && isscalar (state.previous) ...
       && ~issparse (state.previous) && ~isnan (state.previous) ...
       && flag (state.row) && flag (state.single) && flag (state.ended);
  if ~ok
    return;
  end
  received = state.first + numel (state.history) - 1;
  if state.ended
    emitted = received;
  else
    emitted = max (0, received - max (0, state.ahead));
  end
  ok = state.emitted == emitted ...
       && state.first == min (received + 1, max (1, emitted + 1 + state.ahead - state.width)) ...
       && (emitted > 0 || state.previous == 0);
end

function ok = isWhole (value, lowest, highest)
  ok = isa (value, 'double') && isreal (value) && ~issparse (value) && isscalar (value) ...
       && value == fix (value) && value >= lowest && value <= highest;
end

% The outputs that the samples so far complete (all of them at the end).
% Before the end no output is formed whose last sample is still to come, so
% every window is cut at the samples received as RUNSUM cuts it at the end
% of the whole signal.  The real and the imaginary parts are kept apart:
% Octave makes a complex array real where its imaginary parts are all 0.
function [y, state] = nextOutputs (state, x, atEnd)
  width = state.width;
  ahead = state.ahead;
  complexStream = ~isreal (state.history) || ~isreal (x) || ~isreal (state.previous);
  re = [real(state.history); double(real (x))];
  im = [imag(state.history); double(imag (x))];
  first = state.first;
  received = first + numel (re) - 1;
  last = received;
  if ~atEnd
    last = received - max (0, ahead);
  end
  from = state.emitted + 1;
  if width == 1
    y = blockOutputs (shiftedSamples (re, first, received, from, last, ahead), state);
    if complexStream
      y = complex (y, blockOutputs (shiftedSamples (im, first, received, from, last, ahead), state));
    end
  else
    before = state.previous;
    [values, state.previous] = partSums (re, first, received, from, last, width, ahead, real (before));
    y = blockOutputs (values, state);
    if complexStream
      [imagValues, imagPrevious] = partSums (im, first, received, from, last, width, ahead, imag (before));
      y = complex (y, blockOutputs (imagValues, state));
      state.previous = complex (state.previous, imagPrevious);
    end
  end
  state.emitted = max (state.emitted, last);
  keepFrom = min (received + 1, max (1, state.emitted + 1 + ahead - width));
  kept = keepFrom - first + 1:numel (re);
  state.history = reshape (re(kept), [], 1);  % (a scalar indexed by a range would give a row)
  if complexStream
    state.history = complex (state.history, reshape (im(kept), [], 1));
  end
  state.first = keepFrom;
  state.ended = atEnd;
end

% WIDTH 1: outputs FROM ... LAST are the samples AHEAD after them, +0 where
% that is not a sample.  SAMPLES holds FIRST ... RECEIVED.
function values = shiftedSamples (samples, first, received, from, last, ahead)
  values = zeros (max (0, last - from + 1), 1);
  index = (from:last)' + ahead;
  inside = index >= 1 & index <= received;
  values(inside) = samples(index(inside) - first + 1);
end

% Outputs FROM ... LAST of one real part, RUNSUM's sums: k__rsum's
% recursion with a fresh start at each output k * restartLength (WIDTH) + 1,
% continued from PREVIOUS, the sum of output FROM - 1, elsewhere.  Between
% starts each output is (previous + entering) - leaving, the terms of
% samples outside the signal +0, which changes no sum; k__rsum with a
% window as long as its signal, AHEAD 0, adds a column of terms in order,
% each sum rounded as its own recursion rounds, so it forms them.  Runs are
% kept to 2^20 outputs, within k__rsum's 32-bit counts.  PREVIOUS comes
% back as the sum of output LAST.
function [sums, previous] = partSums (samples, first, received, from, last, width, ahead, previous)
  count = max (0, last - from + 1);
  sums = zeros (count, 1);
  finite = samples;
  finite(~isfinite (samples)) = 0;
  stretch = restartLength (width);
  i = from;
  while i <= last
    if mod (i - 1, stretch) == 0
      previous = 0;
      a = max (1, i + ahead - width + 1);
      b = min (received, i + ahead);
      if a <= b
        previous = windowSums (finite(a - first + 1:b - first + 1), a, i, i, width, ahead);
      end
      sums(i - from + 1) = previous;
      i = i + 1;
      continue;
    end
    to = min ([last, i - mod(i - 1, stretch) + stretch - 1, i + 2^20 - 1]);
    entering = (i:to)' + ahead;
    leaving = entering - width;
    terms = zeros (2, to - i + 1);
    inside = entering >= 1 & entering <= received;
    terms(1, inside) = finite(entering(inside) - first + 1);
    inside = leaving >= 1 & leaving <= received;
    terms(2, inside) = -finite(leaving(inside) - first + 1);
    terms = [previous; terms(:)];
    running = zeros (numel (terms), 1);
    k__rsum (running, terms, numel (terms), 0, 1);
    sums(i - from + 1:to - from + 1) = running(3:2:end);
    previous = running(end);
    i = to + 1;
  end
  % The outputs with a sample in their window, and of those, the ones
  % whose window holds a NaN or an infinity; every other output is +0.
  lo = max (from, 1 - ahead);
  hi = min (last, received + width - 1 - ahead);
  if lo <= hi
    a = max (1, lo + ahead - width + 1);
    b = min (received, hi + ahead);
    sums(lo - from + 1:hi - from + 1) = keepNonFinite (sums(lo - from + 1:hi - from + 1), ...
      samples(a - first + 1:b - first + 1), a, lo, hi, width, ahead);
  end
  sums(1:min (count, lo - from)) = 0;
  sums(max (1, hi - from + 2):count) = 0;
end

%!test
%! x = [1 NaN 2 3 4 5 6];
%! s = runsumstream (3, 1);
%! [a, s] = runsumstream (s, x(1:2));
%! [b, s] = runsumstream (s, []);
%! [c, s] = runsumstream (s, x(3:end));
%! assert ([a, b, c, runsumstream(s)], movsum (x, 3));
%!test
%! s = runsumstream (2);
%! [a, t] = runsumstream (s, [1 2 3]);
%! [b, t] = runsumstream (s, [4 5]);
%! assert ({a, b}, {[1 3 5], [4 9]});
%!error <runsumstream: STATE must be a state that runsumstream returned> runsumstream (rmfield (runsumstream (2), 'history'), 1)
%!error <runsumstream: X must be a vector> runsumstream (runsumstream (2), ones (2))
