function [y, state] = runsumstream (varargin)
%RUNSUMSTREAM  RUNSUM on a signal that arrives in blocks.
%   STATE = RUNSUMSTREAM(WIDTH) starts a stream of running sums over WIDTH
%   samples; STATE = RUNSUMSTREAM(WIDTH, AHEAD) with AHEAD as in RUNSUM
%   (default 0).  [Y, STATE] = RUNSUMSTREAM(STATE, X) takes the next block X
%   of the signal (a vector) and returns the outputs that are now complete.
%   Y = RUNSUMSTREAM(STATE) ends the stream and returns the outputs still
%   held back.  Together, in order, the Ys are RUNSUM(XALL, WIDTH, AHEAD)
%   of the whole signal XALL, bit for bit, however the signal is split: the
%   same rounding residue, and a NaN reaching every later output.
%
%   With AHEAD <= 0 every block returns as many outputs as it has samples,
%   and the end returns none.  With AHEAD > 0 output i needs the samples up
%   to i + AHEAD: each block returns the outputs whose look-ahead has
%   arrived, always holding back the last AHEAD, and the end returns those.
%
%   K__RSUM forms each output from the previous one, and each call starts
%   afresh with a sum of its first window, so no call can continue where
%   an earlier one stopped.  The state therefore carries the last output
%   and the WIDTH samples before the next one to enter (the ones still to
%   leave the window), and RUNSUMSTREAM continues the recursion itself, in
%   K__RSUM's order: the previous output plus the entering sample, minus
%   the leaving one, each rounded to double, with CUMSUM adding them in
%   sequence (as Octave's does; the tests check it there, and MATLAB's is
%   untried).  This gives the bits of the 64-bit builds of K__RSUM (the
%   32-bit Windows build computes in the x87 unit and can differ).
%
%   To bound the rounding residue and a NaN instead, sum in frames, each
%   a new call (the recipe in HELP RUNSUM); that changes the bits.
%
%   X may be a row or a column; Y has X's orientation (for a scalar or an
%   empty X, that of the stream's earlier blocks, a column at first).  X
%   may be complex, as in RUNSUM.  One stream is one signal: for several
%   channels, keep one state for each.  Refused arguments and the messages
%   are those of RUNSUM, headed by "runsumstream:", and:
%     "runsumstream: called with M arguments: use STATE = runsumstream (WIDTH) or STATE = runsumstream (WIDTH, AHEAD)"
%     "runsumstream: called with M arguments: use [Y, STATE] = runsumstream (STATE, X) or Y = runsumstream (STATE)"
%     "runsumstream: STATE must be a state that runsumstream returned"
%     "runsumstream: the stream has ended: start a new one with runsumstream (WIDTH, AHEAD)"
%     "runsumstream: X must be a vector (one block of one signal), not RxC"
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
  if nargin >= 1 && isstruct (varargin{1})
    state = varargin{1};
    if ~isfield (state, 'kind') || ~isequal (state.kind, 'runsumstream')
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
      requireDouble ('runsumstream', 'X', x, true);
      if min (size (x)) > 1
        error ('runsumstream:block', ...
               'runsumstream: X must be a vector (one block of one signal), not %dx%d', ...
               size (x, 1), size (x, 2));
      end
      if numel (x) > 1
        state.row = size (x, 1) == 1;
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
  % history: samples first ... received (received = first + numel - 1),
  % from the first one a later output reads; previous: the last output.
  state = struct ('kind', 'runsumstream', 'width', Width, 'ahead', Ahead, ...
                  'history', zeros (0, 1), 'first', 1, 'previous', 0, ...
                  'emitted', 0, 'row', false, 'ended', false);
end

% The outputs that the samples so far complete (all of them at the end).
% Output i (from 1) adds sample i + AHEAD where it lies in the signal and
% subtracts sample i + AHEAD - WIDTH where it does; at the end the signal
% is the samples received, and before the end no output is formed whose
% entering sample is still to come, so the two agree.
function [y, state] = nextOutputs (state, x, atEnd)
  width = state.width;
  ahead = state.ahead;
  samples = [state.history; x];
  received = state.first + numel (samples) - 1;
  last = received;
  if ~atEnd
    last = received - max (0, ahead);
  end
  outputs = (state.emitted + 1 : last)';
  values = zeros (numel (outputs), 1);
  if ~isempty (outputs)
    sample = @(index) samples(index - state.first + 1);
    rest = outputs;
    if outputs(1) == 1
      % The first output: its window from +0, in ascending order.
      window = max (1, 2 + ahead - width) : min (received, 1 + ahead);
      firstSum = cumsum ([0; sample(window')]);
      state.previous = firstSum(end);
      rest = outputs(2:end);
    end
    % Every later output: previous + entering, then - leaving; a term whose
    % sample lies outside the signal is +0, which changes no sum here (no
    % output is -0: the first starts from +0, and neither an addition nor a
    % subtraction of a sample makes -0 of a sum that is not -0).
    entering = rest + ahead;
    leaving = entering - width;
    terms = zeros (2, numel (rest));
    inside = entering >= 1 & entering <= received;
    terms(1, inside) = sample (entering(inside));
    inside = leaving >= 1 & leaving <= received;
    terms(2, inside) = -sample (leaving(inside));
    sums = cumsum ([state.previous; terms(:)]);
    values = [state.previous; sums(3:2:end)];
    if outputs(1) ~= 1
      values = values(2:end);
    end
    state.previous = values(end);
  end
  if ~isreal (samples)
    values = complex (real (values), imag (values));
  end
  y = values;
  if state.row
    y = y.';
  end
  % Later outputs read from sample emitted + 1 + AHEAD - WIDTH on; the
  % history always ends with the last sample received.
  state.emitted = max (state.emitted, last);
  keepFrom = min (received + 1, max (state.first, state.emitted + 1 + ahead - width));
  state.history = samples(keepFrom - state.first + 1 : end);
  state.first = keepFrom;
  state.ended = atEnd;
end
