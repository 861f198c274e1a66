% The filter's function layer, vfirfilter and vfirstream, on what it adds
% to the plug-in: several channels through one call against a call per
% channel, complex banks and data by their parts and single data, against
% the parts' own calls bit for bit and against filter within rounding; the
% translations from filter, conv and movsum that the help gives; the
% refusals of an empty bank, of fractional or misshapen selectors and of
% every kind of edited stream state; a state used again; and the hint when
% the plug-in on the path is not a compiled one.
% Exits non-zero on any failure.
plugin_test_helpers;

% The layer's filter defined per channel and per part, F being vfir_call
% (k__vfir into a fresh zero row): X is N-by-C, SEL N-by-C; complex data
% by the parts in the layer's order.
function y = by_parts(bank, sel, x, shift)
  [n, c] = size(x);
  f = @(b, part) cell2mat(arrayfun(@(ch) vfir_call(part(:, ch), b, sel(:, ch), shift).', ...
                                   1:c, 'UniformOutput', false));
  if n == 0
    f = @(b, part) zeros(n, c);
  end
  if isreal(bank) && isreal(x)
    y = f(bank, x);
  elseif isreal(bank)
    y = complex(f(bank, real(x)), f(bank, imag(x)));
  elseif isreal(x)
    y = complex(f(real(bank), x), f(imag(bank), x));
  else
    br = real(bank); bi = imag(bank); xr = real(x); xi = imag(x);
    y = complex(f(br, xr) - f(bi, xi), f(br, xi) + f(bi, xr));
  end
end

% X split into blocks of random lengths (0 included), fed to a stream.
function y = in_blocks(state, x, sel, longest)
  y = [];
  first = 1;
  while first <= numel(x)
    last = min(numel(x), first + randi(longest + 1) - 2);
    [part, state] = vfirstream(state, x(first:last), sel(first:last));
    y = [y; part(:)];
    first = last + 1;
  end
  y = [y; vfirstream(state)(:)];
end

function data = random_data(kind, n, c)
  switch kind
    case 'real'
      data = randn(n, c);
    case 'complex'
      data = complex(randn(n, c), randn(n, c));
  end
end

failed = 0;
randn('state', 29);
rand('state', 29);

% Several channels: one call over all of them and the outputs at each
% channel's ends formed again, or a call per channel where those ends are
% most of it; either way every output is the per-channel call's, bit for
% bit, for one selector, one column for all and one column each, with
% shifts behind, within and beyond the taps and channels shorter than the
% filter (of two samples or more: a 1-by-C X is a row, one signal).
for taps = [1 3 8]
  for n = unique([2 taps - 1 taps 2 * taps + 3 40])
    if n < 2
      continue;
    end
    for c = [2 3]
      bank = randn(3, taps);
      x = randn(n, c);
      for shift = unique([-taps - 2, -1, 0, 1, taps - 1, taps, taps + 2, n + 1])
        each = randi(3, n, c);
        shared = randi(3, n, 1);
        for s = {{'one selector', 2, repmat(2, n, c)}, ...
                 {'one column for all', shared, repmat(shared, 1, c)}, ...
                 {'a row for all', shared.', repmat(shared, 1, c)}, ...
                 {'a column each', each, each}}
          [label, sel, full] = s{1}{:};
          failed += expect_bits(sprintf('channels K=%d N=%d C=%d Shift %d, %s', taps, n, c, shift, label), ...
                                vfirfilter(bank, sel, x, shift), by_parts(bank, full, x, shift));
        end
      end
    end
  end
end
% Channels whose ends meet: a NaN or Inf at one end of a channel reaches
% none of its neighbour's outputs.
x = ones(10, 3);
x(1, 2) = NaN;
x(10, 2) = Inf;
for shift = [0 2]
  y = vfirfilter([1 1 1], 1, x, shift);
  failed += expect_bits(sprintf('channels stay apart, Shift %d', shift), y(:, [1 3]), ...
                        by_parts([1 1 1], ones(10, 2), x(:, [1 3]), shift));
end

% Complex banks and data by their parts, bit for bit: every pairing of a
% real or complex BANK with real or complex X, one channel and several,
% with Inf and NaN in one part.
for bankKind = {'real', 'complex'}
  for xKind = {'real', 'complex'}
    for c = [1 3]
      for shift = [-1 0 2 7]
        bank = random_data(bankKind{1}, 4, 5);
        x = random_data(xKind{1}, 60, c);
        x(7, 1) = x(7, 1) + Inf;
        x(30, c) = NaN;
        sel = randi(4, 60, c);
        name = sprintf('%s BANK, %s X, %d channel(s), Shift %d', bankKind{1}, xKind{1}, c, shift);
        y = vfirfilter(bank, sel, x, shift);
        failed += expect_bits([name ' = its parts'], y, by_parts(bank, sel, x, shift));
        failed += expect_bits([name ', X a row'], vfirfilter(bank, sel(:, 1).', x(:, 1).', shift), ...
                              y(:, 1).');
      end
    end
  end
end
% Against filter: with one part complex, its bits (+0 for -0); with both,
% within the rounding of K terms each way (complex products against sums
% of real ones): |difference| <= (K + 2) eps sum |b(k)| |x(i-k+1)|.
for taps = [1 4 16]
  b = complex(randn(1, taps), randn(1, taps));
  x = randn(500, 1);
  z = complex(randn(500, 1), randn(500, 1));
  name = sprintf('complex BANK, K=%d', taps);
  failed += expect_bits([name ', real X = filter'], vfirfilter(b, 1, x), filter(b, 1, x) + 0);
  failed += expect_bits([name ', real taps, complex X = filter'], vfirfilter(real(b), 1, z), ...
                        filter(real(b), 1, z) + 0);
  y = vfirfilter(b, 1, z);
  expected = filter(b, 1, z);
  bound = (taps + 2) * eps * filter(abs(b), 1, abs(z));
  if !(iscomplex(y) && all(abs(y - expected) <= bound))
    printf('FAIL %s, complex X: %.3g of the bound from filter\n', name, max(abs(y - expected) ./ bound));
    failed += 1;
  end
  if max(abs(y - expected)) > 1e-15 * max(abs(expected))
    printf('FAIL %s, complex X: %.3g of the largest output from filter\n', name, ...
           max(abs(y - expected)) / max(abs(expected)));
    failed += 1;
  end
end
% A complex argument whose imaginary parts are all 0 is still complex
% (which Octave drops on conversion and reshaping): the imaginary part of
% the taps times an Inf is NaN (the processor's own, as 0 * Inf gives it
% here), and the result stays complex.
invalid = 0 * Inf;
failed += expect_bits('complex BANK with zero imaginary parts', vfirfilter(complex([1 2], 0), 1, [1 Inf 4]), ...
                      complex([1 Inf Inf], [0 invalid invalid]));
failed += expect_bits('complex X with zero imaginary parts', vfirfilter([1 Inf], 1, complex([1; 2], 0)), ...
                      complex([1; Inf], [0; invalid]));
failed += expect_bits('complex single X with zero imaginary parts', vfirfilter(1, 1, single(complex([1 2], 0))), ...
                      single(complex([1 2], 0)));
s = vfirstream(complex([1 2], 0));
[a, s] = vfirstream(s, [1 Inf 4], 1);
failed += expect_bits('vfirstream: complex BANK with zero imaginary parts', [a, vfirstream(s)], ...
                      complex([1 Inf Inf], [0 invalid invalid]));
% A stream is complex from its first complex block on, also where the
% history's imaginary parts are all 0 (Octave drops them).
s = vfirstream([1 Inf]);
[a, s] = vfirstream(s, [1 2], 1);
[b, s] = vfirstream(s, complex(3, 0), 1);
[c, s] = vfirstream(s, [4 5], 1);
failed += expect_equal('vfirstream: complex from the first complex block on', ...
                       [iscomplex(a), iscomplex(b), iscomplex(c), iscomplex(vfirstream(s))], [false true true true]);
failed += expect_bits('vfirstream: after the first complex block', [b c], complex([Inf Inf Inf], [invalid invalid invalid]));

% Single X or BANK: filtered in double, returned single, rounded once.
for bankKind = {'double', 'single', 'complex single'}
  for xKind = {'double', 'single', 'complex single'}
    bank = randn(2, 6);
    x = randn(80, 2);
    if strcmp(bankKind{1}, 'complex single')
      bank = single(complex(bank, randn(2, 6)));
    elseif strcmp(bankKind{1}, 'single')
      bank = single(bank);
    end
    if strcmp(xKind{1}, 'complex single')
      x = single(complex(x, randn(80, 2)));
    elseif strcmp(xKind{1}, 'single')
      x = single(x);
    end
    sel = randi(2, 80, 2);
    name = sprintf('%s BANK, %s X', bankKind{1}, xKind{1});
    expected = by_parts(double(bank), sel, double(x), 3);
    if isa(bank, 'single') || isa(x, 'single')
      expected = single(expected);
    end
    failed += expect_bits(name, vfirfilter(bank, sel, x, 3), expected);
    failed += expect_bits([name ', in blocks'], in_blocks(vfirstream(bank, 3), x(:, 1), sel(:, 1), 9), ...
                          expected(:, 1));
  end
end
% A stream turns single from its first single block on; the blocks
% together are still the whole signal's filter.
x = randn(30, 1);
s = vfirstream([1 2 3], 1);
[a, s] = vfirstream(s, x(1:10), 1);
[b, s] = vfirstream(s, single(x(11:20)), 1);
[c, s] = vfirstream(s, x(21:30), 1);
d = vfirstream(s);
failed += expect_equal('vfirstream: classes before and after a single block', ...
                       {class(a), class(b), class(c), class(d)}, {'double', 'single', 'single', 'single'});
failed += expect_bits('vfirstream: a single block among double ones', [a; b; c; d], ...
                      single(vfirfilter([1 2 3], 1, [x(1:10); double(single(x(11:20))); x(21:30)], 1)));

% The translations of help vfirfilter: filter bit for bit, conv's three
% shapes and movsum within rounding and bit for bit on whole numbers, for
% odd and even filters longer and shorter than the signal.
for taps = [1 2 3 4 5 8]
  for n = [1 3 10 50]
    for numbers = {'random', 'whole'}
      if strcmp(numbers{1}, 'whole')
        x = randi(21, 1, n) - 11;
        b = randi(9, 1, taps) - 5;
      else
        x = randn(1, n);
        b = randn(1, taps);
      end
      name = sprintf('K=%d N=%d, %s numbers: ', taps, n, numbers{1});
      pairs = {
        'filter', filter(b, 1, x) + 0, vfirfilter(b, 1, x)
        'filter by columns', filter(b, 1, [x.', 2 * x.']) + 0, vfirfilter(b, 1, [x.', 2 * x.'])
        'conv', conv(x, b), vfirfilter(b, 1, [x zeros(1, taps - 1)])
        'conv of a column, as a column', conv(x.', b)(:), vfirfilter(b, 1, [x.'; zeros(taps - 1, 1)])
        'conv same', conv(x, b, 'same'), vfirfilter(b, 1, x, floor(taps / 2))
        'conv valid', conv(x, b, 'valid'), vfirfilter(b, 1, x, taps - 1)(1:n - taps + 1)
      };
      % (A transposed row of one sample is a row; Octave 7's movsum takes
      % [0 0] for something else.)
      if n > 1
        pairs(end + 1, :) = {'filter along rows', filter(b, 1, [x; 2 * x], [], 2) + 0, ...
                             vfirfilter(b, 1, [x; 2 * x].').'};
      end
      for NB = [0 1 3]
        for NA = [0 2]
          if NB + NA + 1 <= n && NB + NA > 0
            pairs(end + 1, :) = {sprintf('movsum [%d %d]', NB, NA), movsum(x, [NB NA]), ...
                                 vfirfilter(ones(1, NB + NA + 1), 1, x, NA)};
          end
        end
      end
      for p = 1:rows(pairs)
        [what, theirs, ours] = pairs{p, :};
        if strcmp(numbers{1}, 'whole') || strncmp(what, 'filter', 6)
          failed += expect_bits([name what], ours, theirs);
        elseif !(isequal(size(ours), size(theirs)) && all(abs(ours - theirs) <= 1e-13 * max(1, max(abs(theirs)))))
          printf('FAIL %s%s: not within rounding\n', name, what);
          failed += 1;
        end
      end
    end
  end
end
% The examples of help vfirfilter run.
x = sin((1:8) / 2);
failed += expect_bits('help example: the switching filter', ...
                      vfirfilter([[1 1 1] / 3; [1 -1 0]], [1 1 1 1 2 2 2 2], x), ...
                      [filter([1 1 1] / 3, 1, x)(1:4), filter([1 -1 0], 1, x)(5:8)]);
bank = [[1 1 1] / 3; [1 -1 0]; [1 0 -1] / 2];
failed += expect_equal('help example: four channels', size(vfirfilter(bank, randi(size(bank, 1), 1000, 4), ...
                                                                   randn(1000, 4))), [1000 4]);

% Refusals: {call, message, the message as help quotes it}.
stream = vfirstream([1 2; 3 4]);
refusals = {
  @() vfirfilter([], 1, [1 2]), 'vfirfilter: BANK is 0x0, with no filter: give at least one row of taps', 'vfirfilter: BANK is 0xK, with no filter: give at least one row of taps'
  @() vfirfilter(zeros(0, 3), [1 1], [1 2]), 'vfirfilter: BANK is 0x3, with no filter: give at least one row of taps', 'vfirfilter: BANK is 0xK, with no filter: give at least one row of taps'
  @() vfirfilter(single([]), 1, single([1 2])), 'vfirfilter: BANK is 0x0, with no filter: give at least one row of taps', 'vfirfilter: BANK is 0xK, with no filter: give at least one row of taps'
  @() vfirstream([]), 'vfirstream: BANK is 0x0, with no filter: give at least one row of taps', 'vfirstream: BANK is 0xK, with no filter: give at least one row of taps'
  @() vfirstream(zeros(0, 2), 1), 'vfirstream: BANK is 0x2, with no filter: give at least one row of taps', 'vfirstream: BANK is 0xK, with no filter: give at least one row of taps'
  @() vfirfilter(int8([1 2]), 1, [1 2]), 'vfirfilter: BANK must be double or single, not int8', 'vfirfilter: BANK must be double or single, not CLASS'
  @() vfirfilter(1, single([1 1]), [1 2]), 'vfirfilter: SELECT must be double, not single', 'vfirfilter: SELECT must be double, not CLASS'
  @() vfirfilter(1, 1, [1 2], single(0)), 'vfirfilter: SHIFT must be double, not single', 'vfirfilter: SELECT must be double, not CLASS'
  @() vfirfilter(1, 1, uint16([1 2])), 'vfirfilter: X must be double or single, not uint16', 'vfirfilter: BANK must be double or single, not CLASS'
  @() vfirfilter(sparse(complex([1 2], 1)), 1, [1 2]), 'vfirfilter: BANK must be full, not sparse', 'vfirfilter: BANK must be full, not sparse'
  @() vfirfilter(complex(ones(2, 2, 2)), 1, [1 2]), 'vfirfilter: BANK must be a vector or a matrix, not 3-dimensional', 'vfirfilter: BANK must be a vector or a matrix, not D-dimensional'
  @() vfirfilter([1 2; 3 4], [1 1.5], [1 2]), 'vfirfilter: SELECT(2) = 1.5 is not a row of BANK: each selector must be a whole number from 1 to 2', 'vfirfilter: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A'
  @() vfirfilter([1 2; 3 4], [1 2; 1.5 1], [1 2; 3 4]), 'vfirfilter: SELECT(2,1) = 1.5 is not a row of BANK: each selector must be a whole number from 1 to 2', 'vfirfilter: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A'
  @() vfirfilter([1 2; 3 4], [1 2 Inf], [1 2 3]), 'vfirfilter: SELECT(3) = Inf is not a row of BANK: each selector must be a whole number from 1 to 2', 'vfirfilter: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A'
  @() vfirfilter(complex([1; 2], 1), 1, [1 2]), 'vfirfilter: BANK is a column of 2 one-tap filters and SELECT is 1 for every output: give the taps of one filter as a row, BANK.''', 'vfirfilter: BANK is a column of A one-tap filters and SELECT is 1 for every output: give the taps of one filter as a row, BANK.'''
  @() vfirstream(stream, [1 2], [1 1.5]), 'vfirstream: SELECT(2) = 1.5 is not a row of BANK: each selector must be a whole number from 1 to 2', 'vfirstream: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A'
  @() vfirstream(stream, [1 2 3 4], [1 2; 2 1]), 'vfirstream: SELECT is 2x2: give a scalar or 4 row numbers, one per sample of X', 'vfirstream: SELECT is RxC: give a scalar or N row numbers, one per sample of X'
  @() vfirstream(stream, [1 2], single([1 1])), 'vfirstream: SELECT must be double, not single', 'those of VFIRFILTER, headed by "vfirstream:"'
  @() vfirstream(stream, int32([1 2]), 1), 'vfirstream: X must be double or single, not int32', 'those of VFIRFILTER, headed by "vfirstream:"'
};
failed += check_refusals(refusals);

% Edited states: each is refused with the one message, for a block and
% for the end, whatever the edit.  The state: K = 4, SHIFT 2, five samples
% in, three outputs out, two held back (history 2 + 1 samples).
[~, good] = vfirstream(vfirstream([1 2 3 4; 5 6 7 8], 2), (1:5)', [1 2 1 2 1]');
[~, ended] = vfirstream(vfirstream([1 2 3 4; 5 6 7 8], 2), (1:5)', 1);
[~, ended] = vfirstream(ended);
bank = good.bank;
edits = {
  % name, the edited state
  'an extra field', setfield(good, 'note', 1)
  'a field renamed', setfield(rmfield(good, 'history'), 'samples', good.history)
  'two states', [good good]
  'kind of the other stream', setfield(good, 'kind', 'runsumstream')
  'kind with a space', setfield(good, 'kind', 'vfirstream ')
  'kind a number', setfield(good, 'kind', 1)
  'bank int8', setfield(good, 'bank', int8(bank))
  'bank int8, said single', setfield(setfield(good, 'single', true), 'bank', int8(bank))
  'bank single, not said single', setfield(good, 'bank', single(bank))
  'bank complex, not said complex', setfield(good, 'bank', complex(bank, 0))
  'bank sparse', setfield(good, 'bank', sparse(bank))
  'bank 3-dimensional', setfield(good, 'bank', ones(2, 2, 2))
  'bank 2x4x2 (as many taps)', setfield(good, 'bank', ones(2, 4, 2))
  'bank without rows', setfield(good, 'bank', zeros(0, 4))
  'ended, bank without rows', setfield(ended, 'bank', zeros(0, 4))
  'bank with a tap more (a longer history)', setfield(good, 'bank', [bank, [9; 9]])
  'bank with one row (a held-back selector 2)', setfield(good, 'bank', bank(1, :))
  'shift 3 (three held back)', setfield(good, 'shift', 3)
  'shift 1 (one held back)', setfield(good, 'shift', 1)
  'shift 2.5', setfield(good, 'shift', 2.5)
  'shift 2^31', setfield(good, 'shift', 2^31)
  'shift -2^31-1, before any block', setfield(vfirstream(bank, -5), 'shift', -2^31 - 1)
  'shift 2^31, before any block', setfield(vfirstream(bank, 5), 'shift', 2^31)
  'shift 2.5, before any block', setfield(vfirstream(bank, 2), 'shift', 2.5)
  'shift char', setfield(good, 'shift', '2')
  'shift int32', setfield(good, 'shift', int32(2))
  'shift complex', setfield(good, 'shift', complex(2, 0))
  'shift two elements', setfield(good, 'shift', [2 2])
  'history a sample longer', setfield(good, 'history', [0; good.history])
  'history a sample shorter', setfield(good, 'history', good.history(2:end))
  'history a row', setfield(good, 'history', good.history.')
  'history single', setfield(good, 'history', single(good.history))
  'history sparse', setfield(good, 'history', sparse(good.history))
  'history int16', setfield(good, 'history', int16(good.history))
  'pending one fewer', setfield(good, 'pending', good.pending(2:end))
  'pending one more', setfield(good, 'pending', [1; good.pending])
  'pending a row of the bank too many', setfield(good, 'pending', [3; 1])
  'pending fractional', setfield(good, 'pending', [1.5; 1])
  'pending NaN', setfield(good, 'pending', [NaN; 1])
  'pending 0', setfield(good, 'pending', [0; 1])
  'pending a row', setfield(good, 'pending', good.pending.')
  'pending single', setfield(good, 'pending', single(good.pending))
  'pending complex', setfield(good, 'pending', complex(good.pending, 0))
  'emitted 0 (a shorter history)', setfield(good, 'emitted', 0)
  'emitted 2.5', setfield(good, 'emitted', 2.5)
  'emitted -1', setfield(good, 'emitted', -1)
  'emitted Inf', setfield(good, 'emitted', Inf)
  'emitted int32', setfield(good, 'emitted', int32(3))
  'emitted two elements', setfield(good, 'emitted', [3 3])
  'row a number', setfield(good, 'row', 0)
  'row two flags', setfield(good, 'row', [false false])
  'complex a number', setfield(good, 'complex', 0)
  'single a number', setfield(good, 'single', 0)
  'single empty', setfield(good, 'single', false(0, 0))
  'ended a number', setfield(good, 'ended', 0)
  'ended undone', setfield(ended, 'ended', false)
  'ended with a selector held back', setfield(ended, 'pending', 1)
  'ended with a selector and its sample held back', setfield(setfield(ended, 'pending', 1), 'history', [0; ended.history])
};
for f = fieldnames(good)'
  edits(end + 1, :) = {['without ' f{1}], rmfield(good, f{1})};
end
for r = 1:rows(edits)
  [name, state] = edits{r, :};
  for call = {{'a block', @() vfirstream(state, [1 2], 1)}, {'the end', @() vfirstream(state)}}
    failed += expect_error(sprintf('vfirstream: state %s, %s', name, call{1}{1}), call{1}{2}, ...
                           'vfirstream: STATE must be a state that vfirstream returned');
  end
end
% The unedited states are taken, an ended one refused as ended.
[y, next] = vfirstream(good, [6; 7], [2; 1]);
failed += expect_bits('vfirstream: the state edited above, unedited', [y; vfirstream(next)], ...
                      vfirfilter(bank, [1 2 1 2 1 2 1], (1:7)', 2)(4:7));
failed += expect_error('vfirstream: an ended state', @() vfirstream(ended, 1, 1), ...
                       'vfirstream: the stream has ended: start a new one with vfirstream (BANK, SHIFT)');

% Empty outputs keep the stream's orientation too: a block whose outputs
% are all held back, and an end with none left, for each way the carried
% samples can stand (none, one, several).
for taps = [1 2 4]
  for shift = [0 2]
    for orientation = {'row', 'column'}
      block = 1:3;
      if strcmp(orientation{1}, 'column')
        block = block.';
      end
      s = vfirstream(ones(1, taps), shift);
      [~, s] = vfirstream(s, block, 1);
      [held, s] = vfirstream(s, [], 1);
      last = vfirstream(s);
      name = sprintf('vfirstream: empty outputs of a %s stream, K=%d, Shift %d', orientation{1}, taps, shift);
      if strcmp(orientation{1}, 'row')
        emptyShape = [1 0];
      else
        emptyShape = [0 1];
      end
      failed += expect_equal([name ', an empty block'], size(held), emptyShape);
      if shift == 0
        failed += expect_equal([name ', the end'], size(last), emptyShape);
      end
    end
  end
end

% A state is a value: a block leaves the state passed as it was, so an
% older state continues from its own point, once more or with another
% continuation; a state saved and loaded continues alike.
bank = randn(3, 5);
x = randn(60, 1);
sel = randi(3, 60, 1);
other = complex(randn(15, 1), randn(15, 1));
otherSel = randi(3, 15, 1);
[y1, s1] = vfirstream(vfirstream(bank, 2), x(1:20), sel(1:20));
kept = structfun(@fresh, s1, 'UniformOutput', false);  % (a copy: s1 = kept would share)
[y2, s2] = vfirstream(s1, x(21:40), sel(21:40));
failed += expect_equal('vfirstream: the state passed unchanged', isequal(s1, kept), true);
[z2, t2] = vfirstream(s1, other, otherSel);
failed += expect_bits('vfirstream: the first continuation', [y1; y2; vfirstream(s2)], ...
                      vfirfilter(bank, sel(1:40), x(1:40), 2));
failed += expect_bits('vfirstream: another from the same state', [y1; z2; vfirstream(t2)], ...
                      vfirfilter(bank, [sel(1:20); otherSel], [x(1:20); other], 2));
file = [tempname() '.mat'];
save(file, 's1');
loaded = load(file);
delete(file);
[w2, u2] = vfirstream(loaded.s1, x(21:60), sel(21:60));
failed += expect_bits('vfirstream: a state saved and loaded', [y1; w2; vfirstream(u2)], ...
                      vfirfilter(bank, sel, x, 2));

% With the archive's top folder on the path instead of octave/, k__vfir is
% only the help script there: the functions say which folder to add, when
% a stream starts, takes a block and ends.  A session of its own sees a
% folder holding the functions and that script.
top = tempname();
mkdir(top);
wrappers = fileparts(which('vfirfilter'));
copyfile(fullfile(wrappers, 'vfirfilter.m'), top);
copyfile(fullfile(wrappers, 'vfirstream.m'), top);
copyfile(fullfile(wrappers, 'private'), fullfile(top, 'private'));
copyfile(fullfile(fileparts(which('k__vfir')), 'k__vfir.m'), top);
fid = fopen(fullfile(top, 'calls.m'), 'w');
fprintf(fid, '%s\n', ...
        'state = struct(''kind'', ''vfirstream'', ''bank'', 1, ''shift'', 0, ''history'', zeros(0, 1), ...', ...
        '               ''pending'', zeros(0, 1), ''emitted'', 0, ''row'', false, ''complex'', false, ...', ...
        '               ''single'', false, ''ended'', false);', ...
        'for call = {@() vfirfilter(1, 1, [1 2]), @() vfirstream(1), @() vfirstream(state, [1 2], 1), @() vfirstream(state)}', ...
        '  try', '    call{1}();', '    disp(''no refusal'');', ...
        '  catch err', '    disp(err.message);', '  end', 'end', ...
        'printf(''exist %d\n'', exist(''k__vfir''));');
fclose(fid);
octave = fullfile(OCTAVE_HOME, 'bin', 'octave-cli');
[status, printed] = system(sprintf('"%s" --norc --no-history --quiet --path "%s" "%s"', ...
                                   octave, top, fullfile(top, 'calls.m')));
confirm_recursive_rmdir(false, 'local');
rmdir(top, 's');
hint = 'k__vfir is not a compiled plug-in on the path: add the archive''s octave/ folder, which holds k__vfir.mex, not its top folder';
expected = sprintf('vfirfilter: %s\nvfirstream: %s\nvfirstream: %s\nvfirstream: %s\nexist 2\n', hint, hint, hint, hint);
if status != 0 || !strcmp(printed, expected)
  printf('FAIL the plug-in missing: status %d, printed\n%s\nexpected\n%s\n', status, printed, expected);
  failed += 1;
end

failed += check_help('vfirfilter', {'CONV(X, B)', 'MOVSUM(X, [NB NA])', 'returned as single'});
failed += check_help('vfirstream', {'A state is a value', 'continues the stream from that point'});

printf('vfir layer: %d failure(s)\n', failed);
exit(failed > 0);
