% The wrappers in the host: vfirfilter against the plug-in and against
% filter; shapes, channels and complex data; every refusal, quoted in the
% help; the streams against one call on random splits.  runsum's own
% arithmetic (fresh starts, NaN and Inf, WIDTH 1, single) is tested in
% test_runsum.m.  Exits non-zero on any failure.
plugin_test_helpers;

% Causal FIR of one row by filter, moved by SHIFT as k__vfir moves it:
% output i is sample i + SHIFT of the convolution, zeros past either end.
% Adding +0 makes a +0 of filter's -0 (a sum of -0 terms, or the zeros past
% the end times a negative tap) and changes nothing else.
function out = filter_shifted(b, x, shift)
  n = numel(x);
  padded = filter(b, 1, [x(:); zeros(max(0, shift), 1)]) + 0;
  out = zeros(n, 1);
  for i = 1:n
    if i + shift >= 1
      out(i) = padded(i + shift);
    end
  end
end

% X split into blocks of random lengths (0 included), fed to a stream.
function y = in_blocks(stream, state, x, sel, longest)
  y = [];
  first = 1;
  while first <= numel(x)
    last = min(numel(x), first + randi(longest + 1) - 2);
    if isempty(sel)
      [part, state] = stream(state, x(first:last));
    else
      [part, state] = stream(state, x(first:last), sel(first:last));
    end
    y = [y; part(:)];
    first = last + 1;
  end
  y = [y; stream(state)(:)];
end

failed = 0;
randn('state', 22);
rand('state', 22);

% vfirfilter is k__vfir on a fresh row, and per row of the bank it is
% filter: bit for bit over lengths shorter and longer than the filter,
% banks of one and several rows, and shifts behind, at and beyond the taps.
for n = [0 1 2 5 37 300]
  for taps = [1 3 8]
    for height = [1 3]
      bank = randn(height, taps);
      x = randn(n, 1);
      sel = randi(height, n, 1);
      for shift = unique([-2 0 1 taps - 1 taps + 2])
        name = sprintf('vfirfilter n=%d K=%d A=%d Shift %d', n, taps, height, shift);
        y = vfirfilter(bank, sel, x, shift);
        failed += expect_bits([name ' = k__vfir'], y, reshape(vfir_call(x, bank, sel, shift), n, 1));
        perRow = zeros(n, height);
        for r = 1:height
          perRow(:, r) = filter_shifted(bank(r, :), x, shift);
        end
        failed += expect_bits([name ' = filter per row'], y, perRow(sub2ind([n height], (1:n)', sel)));
        failed += expect_bits([name ', a row'], vfirfilter(bank, sel.', x.', shift), y.');
        if height == 1
          failed += expect_bits([name ', one Select for all'], vfirfilter(bank, 1, x, shift), y);
        end
      end
      failed += expect_bits(sprintf('vfirfilter n=%d K=%d A=%d: Shift 0 by default', n, taps, height), ...
                            vfirfilter(bank, sel, x), vfirfilter(bank, sel, x, 0));
    end
  end
end
% filter gives -0 where every term is -0; k__vfir starts each sum from +0.
failed += expect_bits('vfirfilter: +0 where filter gives -0', vfirfilter([-1 -1], 1, [0 0 0]), [0 0 0]);
failed += expect_bits('filter gives -0 there', filter([-1 -1], 1, [0 0 0]), [0 -0 -0]);

% Channels: the columns of a matrix, with one Select for all or one column
% of Select each; complex data by its parts.
x = randn(50, 4);
bank = randn(3, 5);
selAll = randi(3, 50, 1);
selEach = randi(3, 50, 4);
each = zeros(50, 4);
shared = zeros(50, 4);
for c = 1:4
  each(:, c) = vfir_call(x(:, c), bank, selEach(:, c), 2);
  shared(:, c) = vfir_call(x(:, c), bank, selAll, 2);
end
failed += expect_bits('vfirfilter: one Select column per channel', vfirfilter(bank, selEach, x, 2), each);
failed += expect_bits('vfirfilter: one Select for every channel', vfirfilter(bank, selAll, x, 2), shared);
failed += expect_bits('vfirfilter: one Select as a row', vfirfilter(bank, selAll.', x, 2), shared);
z = complex(randn(40, 1), randn(40, 1));
sel = randi(3, 40, 1);
failed += expect_bits('vfirfilter: complex by parts', vfirfilter(bank, sel, z, 1), ...
                      complex(vfirfilter(bank, sel, real(z), 1), vfirfilter(bank, sel, imag(z), 1)));
failed += expect_bits('vfirfilter: complex matrix by parts', vfirfilter(bank, selEach(1:40, 1:2), [z, 2 * z]), ...
                      complex(vfirfilter(bank, selEach(1:40, 1:2), real([z, 2 * z])), ...
                              vfirfilter(bank, selEach(1:40, 1:2), imag([z, 2 * z]))));
% An Inf or NaN in one part leaves the other part alone (z * 1i would not).
w = complex([1 2 3 4], [Inf 0 NaN 0]);
failed += expect_bits('vfirfilter: complex with Inf and NaN parts', vfirfilter([1 1], 1, w), ...
                      complex([1 3 5 7], [Inf Inf NaN NaN]));
failed += expect_bits('vfirfilter: a column Bank of gains', vfirfilter([3; 5], [1 2 2 1], [1 2 4 8]), [3 10 20 24]);
failed += expect_bits('vfirfilter: gains, every selector 1', vfirfilter([3; 5], [1 1], [1 2]), [3 6]);
failed += expect_bits('vfirfilter: gains, one sample', vfirfilter([3; 5], 1, 2), 6);
failed += expect_bits('vfirfilter: empty x', vfirfilter([1 2], 1, zeros(0, 3)), zeros(0, 3));
failed += expect_bits('vfirfilter: no taps', vfirfilter(zeros(1, 0), [1 1], [1 2]), [0 0]);
% A fresh output every time: nothing accumulates, nothing is shared.
x = [5 5];
for k = 1:3
  failed += expect_bits(sprintf('vfirfilter: call %d on a literal', k), vfirfilter(1, 1, [5 5]), [5 5]);
  y = runsum([5; 5], 1);
  failed += expect_bits(sprintf('runsum: call %d on a literal', k), y, [5; 5]);
end
y = vfirfilter([1 1], 1, x);
failed += expect_bits('vfirfilter leaves x', x, [5 5]);

% Refusals: {call, message, the message as help quotes it}.
refusals = {
  @() vfirfilter(1, 1), 'vfirfilter: called with too few arguments: use Y = vfirfilter (BANK, SELECT, X) or Y = vfirfilter (BANK, SELECT, X, SHIFT)', 'vfirfilter: called with too few arguments: use Y = vfirfilter (BANK, SELECT, X) or Y = vfirfilter (BANK, SELECT, X, SHIFT)'
  @() vfirfilter(int16([1 2]), 1, [1 2]), 'vfirfilter: BANK must be double or single, not int16', 'vfirfilter: BANK must be double or single, not CLASS'
  @() vfirfilter(1, int32([1 1]), [1 2]), 'vfirfilter: SELECT must be double, not int32', 'vfirfilter: SELECT must be double, not CLASS'
  @() vfirfilter(1, 1, [true false]), 'vfirfilter: X must be double or single, not logical', 'vfirfilter: BANK must be double or single, not CLASS'
  @() vfirfilter(1, 1, 'ab'), 'vfirfilter: X must be double or single, not char', 'vfirfilter: BANK must be double or single, not CLASS'
  @() vfirfilter(1, 1, [1 2], '0'), 'vfirfilter: SHIFT must be double, not char', 'vfirfilter: SELECT must be double, not CLASS'
  @() vfirfilter(1, 1, [1 2], {0}), 'vfirfilter: SHIFT must be double, not cell', 'vfirfilter: SELECT must be double, not CLASS'
  @() vfirfilter(sparse([1 2]), 1, [1 2]), 'vfirfilter: BANK must be full, not sparse', 'vfirfilter: BANK must be full, not sparse'
  @() vfirfilter(1, 1, sparse([1 2])), 'vfirfilter: X must be full, not sparse', 'vfirfilter: BANK must be full, not sparse'
  @() vfirfilter(1, complex(1, 0), [1 2]), 'vfirfilter: SELECT must be real, not complex', 'vfirfilter: SELECT must be real, not complex'
  @() vfirfilter(1, 1, [1 2], 1i), 'vfirfilter: SHIFT must be real, not complex', 'vfirfilter: SELECT must be real, not complex'
  @() vfirfilter(ones(2, 2, 2), 1, [1 2]), 'vfirfilter: BANK must be a vector or a matrix, not 3-dimensional', 'vfirfilter: BANK must be a vector or a matrix, not D-dimensional'
  @() vfirfilter(1, 1, ones(2, 2, 2)), 'vfirfilter: X must be a vector or a matrix, not 3-dimensional', 'vfirfilter: BANK must be a vector or a matrix, not D-dimensional'
  @() vfirfilter(1, 1, [1 2], []), 'vfirfilter: SHIFT must be a scalar, not 0x0', 'vfirfilter: SHIFT must be a scalar, not RxC'
  @() vfirfilter(1, 1, [1 2], [2 5]), 'vfirfilter: SHIFT must be a scalar, not 1x2', 'vfirfilter: SHIFT must be a scalar, not RxC'
  @() vfirfilter(1, 1, [1 2], 1.5), 'vfirfilter: SHIFT must be a whole number from -2^31 to 2^31-1, not 1.5', 'vfirfilter: SHIFT must be a whole number from -2^31 to 2^31-1, not V'
  @() vfirfilter(1, 1, [1 2], NaN), 'vfirfilter: SHIFT must be a whole number from -2^31 to 2^31-1, not NaN', 'vfirfilter: SHIFT must be a whole number from -2^31 to 2^31-1, not V'
  @() vfirfilter(1, 1, [1 2], 2^31), 'vfirfilter: SHIFT must be a whole number from -2^31 to 2^31-1, not 2147483648', 'vfirfilter: SHIFT must be a whole number from -2^31 to 2^31-1, not V'
  @() vfirfilter(1, 1, [1 2], -2^31 - 1), 'vfirfilter: SHIFT must be a whole number from -2^31 to 2^31-1, not -2147483649', 'vfirfilter: SHIFT must be a whole number from -2^31 to 2^31-1, not V'
  @() vfirfilter(zeros(2^31, 0), 1, [1 2]), 'vfirfilter: BANK is too large: 2^31 or more rows, taps or elements', 'vfirfilter: BANK is too large: 2^31 or more rows, taps or elements'
  @() vfirfilter(1, [], zeros(2^31, 0)), 'vfirfilter: X is too large: 2^31 or more samples per channel', 'vfirfilter: X is too large: 2^31 or more samples per channel'
  @() vfirfilter(1, [1 1], [1 2 3]), 'vfirfilter: SELECT is 1x2: give a scalar, 3 row numbers (one per sample) or 3x1 (one column per channel of X)', 'vfirfilter: SELECT is RxC: give a scalar, N row numbers (one per sample) or NxC (one column per channel of X)'
  @() vfirfilter([1 2; 3 4], [1 2; 2 1], 1:4), 'vfirfilter: SELECT is 2x2: give a scalar, 4 row numbers (one per sample) or 4x1 (one column per channel of X)', 'vfirfilter: SELECT is RxC: give a scalar, N row numbers (one per sample) or NxC (one column per channel of X)'
  @() vfirfilter(1, ones(3, 2), ones(2, 3)), 'vfirfilter: SELECT is 3x2: give a scalar, 2 row numbers (one per sample) or 2x3 (one column per channel of X)', 'vfirfilter: SELECT is RxC: give a scalar, N row numbers (one per sample) or NxC (one column per channel of X)'
  @() vfirfilter([1 2; 3 4], [1 2 3 1], 1:4), 'vfirfilter: SELECT(3) = 3 is not a row of BANK: each selector must be a whole number from 1 to 2', 'vfirfilter: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A'
  @() vfirfilter([1 2; 3 4], [1 2 2.5 1], 1:4), 'vfirfilter: SELECT(3) = 2.5 is not a row of BANK: each selector must be a whole number from 1 to 2', 'vfirfilter: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A'
  @() vfirfilter([1 2; 3 4], [1; 2; 1; 3], 1:4), 'vfirfilter: SELECT(4) = 3 is not a row of BANK: each selector must be a whole number from 1 to 2', 'vfirfilter: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A'
  @() vfirfilter([1 2; 3 4], [1 NaN 0 1], 1:4), 'vfirfilter: SELECT(2) = NaN is not a row of BANK: each selector must be a whole number from 1 to 2', 'vfirfilter: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A'
  @() vfirfilter([1 2; 3 4], [1 1; 1 0], [1 2; 3 4]), 'vfirfilter: SELECT(2,2) = 0 is not a row of BANK: each selector must be a whole number from 1 to 2', 'vfirfilter: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A'
  @() vfirfilter([1 2], 1 + eps, [1 2]), 'vfirfilter: SELECT(1) = 1.0000000000000002 is not a row of BANK: each selector must be a whole number from 1 to 1', 'vfirfilter: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A'
  @() vfirfilter([1; 2; 3], 1, [1 2]), 'vfirfilter: BANK is a column of 3 one-tap filters and SELECT is 1 for every output: give the taps of one filter as a row, BANK.''', 'vfirfilter: BANK is a column of A one-tap filters and SELECT is 1 for every output: give the taps of one filter as a row, BANK.'''
  @() vfirfilter([1; 2; 3], 1, ones(4, 2)), 'vfirfilter: BANK is a column of 3 one-tap filters and SELECT is 1 for every output: give the taps of one filter as a row, BANK.''', 'vfirfilter: BANK is a column of A one-tap filters and SELECT is 1 for every output: give the taps of one filter as a row, BANK.'''
  @() runsum(1), 'runsum: called with too few arguments: use Y = runsum (X, WIDTH) or Y = runsum (X, WIDTH, AHEAD)', 'runsum: called with too few arguments: use Y = runsum (X, WIDTH) or Y = runsum (X, WIDTH, AHEAD)'
  @() runsum(int8([1 2]), 2), 'runsum: X must be double or single, not int8', 'runsum: X must be double or single, not CLASS'
  @() runsum('ab', 2), 'runsum: X must be double or single, not char', 'runsum: X must be double or single, not CLASS'
  @() runsum([1 2], '2'), 'runsum: WIDTH must be double, not char', 'runsum: WIDTH must be double, not CLASS'
  @() runsum([1 2], 2, true), 'runsum: AHEAD must be double, not logical', 'runsum: WIDTH must be double, not CLASS'
  @() runsum(sparse([1 2]), 2), 'runsum: X must be full, not sparse', 'runsum: X must be full, not sparse'
  @() runsum([1 2], 2i), 'runsum: WIDTH must be real, not complex', 'runsum: WIDTH must be real, not complex'
  @() runsum(ones(2, 2, 2), 2), 'runsum: X must be a vector or a matrix, not 3-dimensional', 'runsum: X must be a vector or a matrix, not D-dimensional'
  @() runsum([1 2], [2 3]), 'runsum: WIDTH must be a scalar, not 1x2', 'runsum: WIDTH must be a scalar, not RxC'
  @() runsum([1 2], 2, []), 'runsum: AHEAD must be a scalar, not 0x0', 'runsum: WIDTH must be a scalar, not RxC'
  @() runsum([1 2], 0), 'runsum: WIDTH must be a whole number from 1 to 2^31-1, not 0', 'runsum: WIDTH must be a whole number from 1 to 2^31-1, not V'
  @() runsum([1 2], 2.5), 'runsum: WIDTH must be a whole number from 1 to 2^31-1, not 2.5', 'runsum: WIDTH must be a whole number from 1 to 2^31-1, not V'
  @() runsum([1 2], Inf), 'runsum: WIDTH must be a whole number from 1 to 2^31-1, not Inf', 'runsum: WIDTH must be a whole number from 1 to 2^31-1, not V'
  @() runsum([1 2], 2, 0.5), 'runsum: AHEAD must be a whole number from -2^31 to 2^31-1, not 0.5', 'runsum: AHEAD must be a whole number from -2^31 to 2^31-1, not V'
  @() runsum([1 2], 2, 2^31), 'runsum: AHEAD must be a whole number from -2^31 to 2^31-1, not 2147483648', 'runsum: AHEAD must be a whole number from -2^31 to 2^31-1, not V'
  @() runsum(zeros(2^31, 0), 2), 'runsum: X is too large: 2^31 or more samples per channel', 'runsum: X is too large: 2^31 or more samples per channel'
  @() vfirstream(1, 2, 3), 'vfirstream: called with 3 arguments: use STATE = vfirstream (BANK) or STATE = vfirstream (BANK, SHIFT)', 'vfirstream: called with M arguments: use STATE = vfirstream (BANK) or STATE = vfirstream (BANK, SHIFT)'
  @() vfirstream(uint8(1)), 'vfirstream: BANK must be double or single, not uint8', 'those of VFIRFILTER, headed by "vfirstream:"'
  @() vfirstream(1, 0.5), 'vfirstream: SHIFT must be a whole number from -2^31 to 2^31-1, not 0.5', 'those of VFIRFILTER, headed by "vfirstream:"'
  @() vfirstream(struct('kind', 'runsumstream'), 1, 1), 'vfirstream: STATE must be a state that vfirstream returned', 'vfirstream: STATE must be a state that vfirstream returned'
  @() vfirstream(vfirstream(1), 1), 'vfirstream: called with 2 arguments: use [Y, STATE] = vfirstream (STATE, X, SELECT) or Y = vfirstream (STATE)', 'vfirstream: called with M arguments: use [Y, STATE] = vfirstream (STATE, X, SELECT) or Y = vfirstream (STATE)'
  @() vfirstream(vfirstream(1), ones(2, 2), 1), 'vfirstream: X must be a vector (one block of one signal), not 2x2', 'vfirstream: X must be a vector (one block of one signal), not RxC'
  @() vfirstream(vfirstream(1), [1 2], int8([1 1])), 'vfirstream: SELECT must be double, not int8', 'those of VFIRFILTER, headed by "vfirstream:"'
  @() vfirstream(vfirstream(1), [1 2 3], [1 1]), 'vfirstream: SELECT is 1x2: give a scalar or 3 row numbers, one per sample of X', 'vfirstream: SELECT is RxC: give a scalar or N row numbers, one per sample of X'
  @() vfirstream(vfirstream([1 2; 3 4]), [1 2 3], [2 1 3]), 'vfirstream: SELECT(3) = 3 is not a row of BANK: each selector must be a whole number from 1 to 2', 'vfirstream: SELECT(I) = V is not a row of BANK: each selector must be a whole number from 1 to A'
  @() runsumstream(0), 'runsumstream: WIDTH must be a whole number from 1 to 2^31-1, not 0', 'those of RUNSUM, headed by "runsumstream:"'
  @() runsumstream(2, 1, 1), 'runsumstream: called with 3 arguments: use STATE = runsumstream (WIDTH) or STATE = runsumstream (WIDTH, AHEAD)', 'runsumstream: called with M arguments: use STATE = runsumstream (WIDTH) or STATE = runsumstream (WIDTH, AHEAD)'
  @() runsumstream(struct('kind', 'vfirstream')), 'runsumstream: STATE must be a state that runsumstream returned', 'runsumstream: STATE must be a state that runsumstream returned'
  @() runsumstream(runsumstream(2), ones(2, 2)), 'runsumstream: X must be a vector (one block of one signal), not 2x2', 'runsumstream: X must be a vector (one block of one signal), not RxC'
  @() runsumstream(runsumstream(2), 'ab'), 'runsumstream: X must be double or single, not char', 'those of RUNSUM, headed by "runsumstream:"'
  @() runsumstream(runsumstream(2), 1, 2), 'runsumstream: called with 3 arguments: use [Y, STATE] = runsumstream (STATE, X) or Y = runsumstream (STATE)', 'runsumstream: called with M arguments: use [Y, STATE] = runsumstream (STATE, X) or Y = runsumstream (STATE)'
};
failed += check_refusals(refusals);
% An ended stream refuses further blocks.
[~, ended] = vfirstream(vfirstream(1));
failed += expect_error('vfirstream: ended', @() vfirstream(ended, 1, 1), ...
  'vfirstream: the stream has ended: start a new one with vfirstream (BANK, SHIFT)');
[~, ended] = runsumstream(runsumstream(1));
failed += expect_error('runsumstream: ended', @() runsumstream(ended, 1), ...
  'runsumstream: the stream has ended: start a new one with runsumstream (WIDTH, AHEAD)');

% Streams: the blocks' outputs, in order, are one call over the whole
% signal, bit for bit, on random splits into blocks of 0 to 1 (real data),
% 0 to 9 (with NaN and Inf, or complex) and 0 to 60 samples; with shifts
% and look-ahead behind, within and beyond the window.
m = 400;
for trial = 1:3
  x = randn(m, 1);
  if trial == 2
    x(randperm(m, 3)) = [NaN; Inf; -Inf];
  elseif trial == 3
    x = complex(x, randn(m, 1));
    x(randi(m)) = NaN;
  end
  bank = randn(3, 6);
  sel = randi(3, m, 1);
  for shift = [-3 0 2 5 9]
    whole = vfirfilter(bank, sel, x, shift);
    for longest = [1 + 8 * (trial > 1), 60]
      failed += expect_bits(sprintf('vfirstream trial %d, Shift %d, blocks up to %d', trial, shift, longest), ...
                            in_blocks(@vfirstream, vfirstream(bank, shift), x, sel, longest), whole);
    end
  end
  for width = [1 4 33]
    for ahead = [-2 0 3 width + 2]
      whole = runsum(x, width, ahead);
      for longest = [1 + 8 * (trial > 1), 60]
        failed += expect_bits(sprintf('runsumstream trial %d, W %d, A %d, blocks up to %d', ...
                                      trial, width, ahead, longest), ...
                              in_blocks(@runsumstream, runsumstream(width, ahead), x, [], longest), whole);
      end
    end
  end
end
% Orientation: a row block gives a row, a column a column, the end the
% stream's orientation; a scalar selector serves a whole block.
s = vfirstream([1 10 100], 1);
[a, s] = vfirstream(s, [1 2 4], 1);
[b, s] = vfirstream(s, [8; 16], [1; 1]);
c = vfirstream(s);
failed += expect_bits('vfirstream: a row block', a, [12 124]);
failed += expect_bits('vfirstream: a column block', b, [248; 496]);
failed += expect_bits('vfirstream: the end', c, 960);
s = runsumstream(3, 1);
[a, s] = runsumstream(s, [1 2 4]);
[b, s] = runsumstream(s, [8; 16; 32]);
c = runsumstream(s);
failed += expect_bits('runsumstream: a row block', a, [3 7]);
failed += expect_bits('runsumstream: a column block', b, [14; 28; 56]);
failed += expect_bits('runsumstream: the end', c, 48);
% A scalar block keeps the orientation of the blocks before it, and so
% does the end after it.
whole = vfirfilter([1 10 100], 1, [1; 2; 4; 8], 2);
s = vfirstream([1 10 100], 2);
[a, s] = vfirstream(s, [1; 2; 4], 1);
[b, s] = vfirstream(s, 8, 1);
failed += expect_bits('vfirstream: the end after a scalar block', vfirstream(s), whole(3:4));
whole = runsum([1; 2; 4; 8], 3, 2);
s = runsumstream(3, 2);
[a, s] = runsumstream(s, [1; 2; 4]);
[b, s] = runsumstream(s, 8);
failed += expect_bits('runsumstream: the end after a scalar block', runsumstream(s), whole(3:4));


failed += check_help('vfirfilter', {'Y = VFIRFILTER(BANK, SELECT, X)', 'FILTER(B, 1, X)', 'Refused', 'Example'});
failed += check_help('runsum', {'Y = RUNSUM(X, WIDTH)', 'MOVSUM(X, [WIDTH-1 0])', 'Moving energy', 'Example'});
failed += check_help('vfirstream', {'[Y, STATE] = VFIRSTREAM(STATE, X, SELECT)', 'bit for bit', 'Example'});
failed += check_help('runsumstream', {'[Y, STATE] = RUNSUMSTREAM(STATE, X)', 'bit for bit', 'Example'});
% The help examples of the streams run as printed and say what they claim.
for stream = {'vfirstream', 'runsumstream'}
  lines = strtrim(strsplit(evalc(['help ' stream{1}]), "\n"));
  from = find(strcmp(lines, 'Example: blocks of 100 samples, one filter switched halfway.') ...
              | strncmp(lines, 'Example: blocks of 64', 21), 1) + 1;
  to = from - 1 + find(strncmp(lines(from:end), ['y = [y; ' stream{1} '(s)]'], 10 + numel(stream{1})), 1);
  example = strjoin(lines(from:to), "\n");
  claim = regexp(lines{to}, '% (isequal\(.*\))$', 'tokens', 'once');
  try
    eval(example);
    ok = !isempty(claim) && eval(claim{1});
  catch err
    printf('FAIL help %s: the example stops: %s\n', stream{1}, err.message);
    ok = true;
    failed += 1;
  end
  if !ok
    printf('FAIL help %s: the example does not give what it claims\n', stream{1});
    failed += 1;
  end
end

printf('wrappers: %d failure(s)\n', failed);
exit(failed > 0);
