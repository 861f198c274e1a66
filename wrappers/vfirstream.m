function [y, state] = vfirstream (varargin)
%VFIRSTREAM  VFIRFILTER on a signal that arrives in blocks.
%   STATE = VFIRSTREAM(BANK) starts a stream filtered with the rows of BANK;
%   STATE = VFIRSTREAM(BANK, SHIFT) with SHIFT as in VFIRFILTER (default 0).
%   [Y, STATE] = VFIRSTREAM(STATE, X, SELECT) takes the next block X of the
%   signal (a vector) with its selectors SELECT (a scalar, or one per sample
%   of X) and returns the outputs that are now complete.  Y = VFIRSTREAM(STATE)
%   ends the stream and returns the outputs still held back.  Together, in
%   order, the Ys are VFIRFILTER(BANK, SEL, XALL, SHIFT) of the whole signal
%   XALL and its selectors SEL, bit for bit, however the signal is split.
%
%   With SHIFT <= 0 every block returns as many outputs as it has samples,
%   and the end returns none.  With SHIFT > 0 output i needs the samples up
%   to i + SHIFT: each block returns the outputs whose look-ahead has
%   arrived, always holding back the last SHIFT, and the end returns those,
%   for which the signal has ended.
%
%   The state carries what the next outputs need: the last K-1-SHIFT
%   samples before them (their history), and the samples and selectors of
%   the outputs held back.  Each block is then one call of K__VFIR on that
%   carried part and the new samples, so each output adds the same terms in
%   the same order as in one call over the whole signal.  The carried
%   samples are filtered again with each block, their outputs dropped: at
%   most (K-1)*K terms more per block for 0 <= SHIFT < K, so use blocks
%   longer than the filter.
%
%   X may be a row or a column; Y has X's orientation (for a scalar or an
%   empty X, that of the stream's earlier blocks, a column at first).  BANK
%   and X may be complex and single, as in VFIRFILTER (the same parts in
%   the same order, in double): the outputs are complex from the first
%   complex block on and single from the first single block on, or all of
%   them for a complex or single BANK.  A stream cannot know its later
%   blocks: outputs before the first complex block have no imaginary part
%   (VFIRFILTER of the whole signal gives them 0 there, unless BANK holds
%   Inf or NaN), and each block's samples are taken in their own class,
%   where joining double blocks to single ones would round them to single
%   first.  One stream is one signal: for
%   several channels, keep one state for each.  Unlike VFIRFILTER, a block
%   cannot tell a column BANK of gains from a filter given as a column, so
%   a column BANK is always A filters of one tap each here.
%
%   A state is a value, not a handle: each call returns a new one and
%   leaves the one passed as it was.  Passing an older state again
%   continues the stream from that point (to try two continuations of one
%   signal, say), and a state may be saved and loaded.  A state is checked
%   whole before it is used: every field that vfirstream gives it, no
%   other, each of its class and size, the held-back selectors rows of its
%   BANK, and its history as long as its BANK, SHIFT and the outputs so far
%   make it; an edited state is refused rather than run wrong.
%   The refusals are those of VFIRFILTER, headed by "vfirstream:", and:
%     "vfirstream: called with M arguments: use STATE = vfirstream (BANK) or STATE = vfirstream (BANK, SHIFT)"
%     "vfirstream: called with M arguments: use [Y, STATE] = vfirstream (STATE, X, SELECT) or Y = vfirstream (STATE)"
%     "vfirstream: BANK is 0xK, with no filter: give at least one row of taps"
%         also VFIRSTREAM([]), when the stream starts
%     "vfirstream: STATE must be a state that vfirstream returned"
%     "vfirstream: the stream has ended: start a new one with vfirstream (BANK, SHIFT)"
%     "vfirstream: X must be a vector (one block of one signal), not RxC"
%     "vfirstream: SELECT is RxC: give a scalar or N row numbers, one per sample of X"
%     "vfirstream: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A"
%         the first bad selector of the block, by its index in the block
%
%   Example: blocks of 100 samples, one filter switched halfway.
%     bank = [[1 1 1] / 3; [1 -1 0]];
%     x = randn(1000, 1);  sel = [ones(500, 1); 2 * ones(500, 1)];
%     s = vfirstream(bank, 1);
%     y = [];
%     for first = 1:100:1000
%       [part, s] = vfirstream(s, x(first:first + 99), sel(first:first + 99));
%       y = [y; part];
%     end
%     y = [y; vfirstream(s)];      % isequal(y, vfirfilter(bank, sel, x, 1))
%
%   See also VFIRFILTER, K__VFIR, RUNSUMSTREAM.
  if nargin >= 1 && isstruct (varargin{1})
    state = varargin{1};
    if ~isStreamState (state)
      error ('vfirstream:state', 'vfirstream: STATE must be a state that vfirstream returned');
    end
    if state.ended
      error ('vfirstream:ended', ...
             'vfirstream: the stream has ended: start a new one with vfirstream (BANK, SHIFT)');
    end
    if nargin == 1
      requirePlugin ('vfirstream', 'k__vfir');
      [y, state] = nextOutputs (state, zeros (0, 1), zeros (0, 1), true);
    elseif nargin == 3
      [y, state] = nextBlock (state, varargin{2}, varargin{3});
    else
      error ('vfirstream:nargin', ...
             'vfirstream: called with %d arguments: use [Y, STATE] = vfirstream (STATE, X, SELECT) or Y = vfirstream (STATE)', ...
             nargin);
    end
  elseif nargin == 1 || nargin == 2
    y = newStream (varargin{:});
  else
    error ('vfirstream:nargin', ...
           'vfirstream: called with %d arguments: use STATE = vfirstream (BANK) or STATE = vfirstream (BANK, SHIFT)', ...
           nargin);
  end
end

function state = newStream (Bank, Shift)
  if nargin < 2
    Shift = 0;
  end
  requirePlugin ('vfirstream', 'k__vfir');
  requireBank ('vfirstream', Bank);
  requireWhole ('vfirstream', 'SHIFT', Shift, -2^31, 2^31 - 1);
  % history: the samples from the first one the next output reads (or
  % from the signal's start) to the last one received; the last
  % numel(pending) of them belong to the outputs held back, whose
  % selectors pending holds.  complex and single: the signal is complex,
  % or single, from the start (BANK) or from a block on, and so are the
  % outputs (Octave drops the imaginary parts of the history when they
  % are all 0, so complex keeps that it was complex).
  state = struct ('kind', 'vfirstream', 'bank', Bank, 'shift', Shift, ...
                  'history', zeros (0, 1), 'pending', zeros (0, 1), 'emitted', 0, 'row', false, ...
                  'complex', ~isreal (Bank), 'single', isa (Bank, 'single'), 'ended', false);
end

% Whether STATE is what vfirstream returns: exactly its fields, each of its
% class and size, the pending selectors rows of the bank, and the history
% and the outputs held back as long as the bank, the shift and the outputs
% emitted make them (so an edited state is refused, not run wrong).
function ok = isStreamState (state)
  % (Written out, without helper functions: this runs on every block.)
  fields = {'bank'; 'complex'; 'emitted'; 'ended'; 'history'; 'kind'; 'pending'; 'row'; 'shift'; 'single'};
  ok = isscalar (state) && numfields (state) == numel (fields) && all (isfield (state, fields));
  if ~ok
    return;
  end
  bank = state.bank;
  shift = state.shift;
  emitted = state.emitted;
  history = state.history;
  pending = state.pending;
  flags = {state.row, state.complex, state.single, state.ended};
  ok = ischar (state.kind) && strcmp (state.kind, 'vfirstream') ...
       && isfloat (bank) && ~issparse (bank) && ndims (bank) == 2 ...
       && size (bank, 1) >= 1 && max ([size(bank), numel(bank)]) < 2^31 ...
       && isa (shift, 'double') && isreal (shift) && isscalar (shift) ...
       && shift == fix (shift) && shift >= -2^31 && shift <= 2^31 - 1 ...
       && isa (emitted, 'double') && isreal (emitted) && isscalar (emitted) ...
       && emitted == fix (emitted) && emitted >= 0 && emitted <= flintmax ...
       && all (cellfun ('islogical', flags)) && all (cellfun ('prodofsize', flags) == 1) ...
       && (isreal (bank) || state.complex) && (isa (bank, 'double') || state.single) ...
       && isa (history, 'double') && ~issparse (history) && ndims (history) == 2 && size (history, 2) == 1 ...
       && isa (pending, 'double') && ~issparse (pending) && ndims (pending) == 2 && size (pending, 2) == 1 ...
       && isreal (pending);
  if ~ok
    return;
  end
  held = numel (pending);
  if state.ended
    heldExpected = 0;
  else
    heldExpected = min (emitted + held, max (0, shift));
  end
  ok = held == heldExpected ...
       && numel (history) == held + min (emitted, max (0, size (bank, 2) - 1 - shift)) ...
       && (held == 0 || (all (pending == fix (pending)) && min (pending) >= 1 && max (pending) <= size (bank, 1)));
end

function [y, state] = nextBlock (state, x, Select)
  requirePlugin ('vfirstream', 'k__vfir');
  requireDouble ('vfirstream', 'SELECT', Select, false);
  requireDouble ('vfirstream', 'X', x, true, true);
  if min (size (x)) > 1
    error ('vfirstream:block', 'vfirstream: X must be a vector (one block of one signal), not %dx%d', ...
           size (x, 1), size (x, 2));
  end
  if ~(numel (Select) == 1 || (numel (Select) == numel (x) && min (size (Select)) <= 1))
    error ('vfirstream:selectSize', ...
           'vfirstream: SELECT is %dx%d: give a scalar or %d row numbers, one per sample of X', ...
           size (Select, 1), size (Select, 2), numel (x));
  end
  requireRows ('vfirstream', Select, size (state.bank, 1));
  if numel (x) > 1
    state.row = size (x, 1) == 1;
  end
  state.complex = state.complex || ~isreal (x);
  state.single = state.single || isa (x, 'single');
  if numel (Select) == 1
    selectors(1:numel (x), 1) = Select;
  else
    selectors = Select(:);
  end
  [y, state] = nextOutputs (state, x, selectors, false);
end

% The outputs that the samples so far complete (all of them at the end),
% from one call over the carried samples and the new ones.
function [y, state] = nextOutputs (state, x, selectors, atEnd)
  taps = size (state.bank, 2);
  shift = state.shift;
  if state.complex
    samples = complex ([real(state.history); double(real (x(:)))], ...
                       [imag(state.history); double(imag (x(:)))]);
  else
    samples = [state.history; double(x(:))];
  end
  outputsKnown = [state.pending; selectors];
  % Outputs whose samples up to i + SHIFT have arrived, or all at the end.
  count = numel (outputsKnown);
  if ~atEnd
    count = max (0, count - max (0, shift));
  end
  before = numel (samples) - numel (outputsKnown);
  % The history outputs are formed and dropped: any row serves them.
  y = vfirByParts (samples, state.bank, [ones(before, 1); outputsKnown], shift, numel (samples), 1, ...
                   @(part) blockOutputs (part(before + 1 : before + count, 1), state));
  % The next output is emitted + 1; it reads from K-1-SHIFT samples before
  % it, and nothing before the signal's start exists.
  state.emitted = state.emitted + count;
  keepBefore = min (state.emitted, max (0, taps - 1 - shift));
  % (Two subscripts keep them columns, empty ones too.)
  state.history = samples(before + count - keepBefore + 1 : end, 1);
  state.pending = outputsKnown(count + 1 : end, 1);
  state.ended = atEnd;
end

% Checks that "pkg test" and "test vfirstream" run (Octave only).
%!test
%! bank = [[1 1 1] / 3; [1 -1 0]];
%! x = randn (1000, 1);
%! sel = [ones(500, 1); 2 * ones(500, 1)];
%! s = vfirstream (bank, 1);
%! y = [];
%! for first = 1:100:1000
%!   [part, s] = vfirstream (s, x(first:first + 99), sel(first:first + 99));
%!   y = [y; part];
%! end
%! y = [y; vfirstream(s)];
%! assert (isequal (y, vfirfilter (bank, sel, x, 1)));
%!test
%! b = [1 2 3 4];
%! x = randn (1, 30);
%! [y1, s] = vfirstream (vfirstream (b), x(1:10), 1);
%! [y2, t] = vfirstream (s, x(11:30), 1);
%! [z2, u] = vfirstream (s, x(11:30), 1);
%! assert (isequal ([y1, y2], [y1, z2], filter (b, 1, x)));
%!error <BANK is 0x0, with no filter> vfirstream ([])
%!error <STATE must be a state that vfirstream returned> vfirstream (rmfield (vfirstream (1), 'history'), 1, 1)
%!error <SELECT is 2x2> vfirstream (vfirstream ([1 2; 3 4]), [1 2 3 4], [1 2; 2 1])
