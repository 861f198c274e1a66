% runsum and runsumstream in the host: a plain loop of their running sum,
% written from its rules (fresh starts at fixed outputs, NaN and Inf kept
% to their windows, WIDTH 1 the samples, +0 for an empty window), bit for
% bit on random signals with NaN, Inf, huge samples, -0 and overflowing
% sums, over lengths around and beyond the stretch between fresh starts;
% single, complex, rows and channels; the translations from movsum; the
% stream against one call on random splits (empty and one-sample blocks
% too), an old state used again, and every malformed state refused; every
% refusal quoted in the help, the missing plug-in's folder hint, and the
% help's examples.  Exits non-zero on any failure.
plugin_test_helpers;

% The rules written out, one output at a time: the window a ... b of each
% output, its running sum s over X with NaN and Inf as +0 (summed afresh
% from +0 in ascending order at outputs 1, STRETCH + 1, ...; otherwise s
% plus the sample entering, then minus the sample leaving), and the counts
% of NaN, +Inf and -Inf in the window deciding the result.
function y = runsum_rules(x, W, A)
  x = x(:);
  n = numel(x);
  y = zeros(n, 1);
  if W == 1
    for i = 1:n
      if i + A >= 1 && i + A <= n
        y(i) = x(i + A);
      end
    end
    return;
  end
  stretch = max(2^16, 4 * W);
  z = x;
  z(!isfinite(x)) = 0;
  nans = [0; cumsum(isnan(x))];
  ups = [0; cumsum(x == Inf)];
  downs = [0; cumsum(x == -Inf)];
  s = 0;
  for i = 1:n
    a = max(1, i + A - W + 1);
    b = min(n, i + A);
    if mod(i - 1, stretch) == 0
      s = 0;
      for j = a:b
        s = s + z(j);
      end
    else
      if i + A >= 1 && i + A <= n
        s = s + z(i + A);
      end
      if i + A - W >= 1 && i + A - W <= n
        s = s - z(i + A - W);
      end
    end
    if a > b
      y(i) = 0;
      continue;
    end
    count = @(c) c(b + 1) - c(a);
    if count(nans) > 0 || (count(ups) > 0 && count(downs) > 0)
      y(i) = NaN;
    elseif count(ups) > 0
      y(i) = Inf;
    elseif count(downs) > 0
      y(i) = -Inf;
    else
      y(i) = s;
    end
  end
end

% GOT and EXPECTED of one size, class and complexity, with the same bits
% where not NaN, and NaN in the same places (a NaN's payload is not kept).
function failed = expect_sums(name, got, expected)
  failed = expect_same_bits(name, got, expected, false);
end

% A random signal of N samples (a column) with, from 6 samples on, NaN,
% +Inf, -Inf, 1e16 among the small ones, -0, and a pair whose sum
% overflows.
function x = awkward_signal(n)
  x = randn(n, 1);
  if n >= 6
    at = randperm(n, 6);
    x(at(1:4)) = [NaN; Inf; -Inf; 1e16];
    x(at(5)) = -0;
    x(at(6):min(n, at(6) + 1)) = 1e308;
  end
end

% X split into blocks of 0 to LONGEST samples, fed to a stream of W and A:
% the outputs in order, complex if a block's were.  (Octave would make a
% complex concatenation real where its imaginary parts are all 0.)
function text = ifelse_rows(v)
  if isrow(v)
    text = 'row';
  else
    text = 'column';
  end
end

function y = in_blocks(x, W, A, longest)
  state = runsumstream(W, A);
  y = zeros(0, 1, class(x));
  parts = y;
  complexParts = false;
  first = 1;
  while first <= numel(x) + 1
    if first <= numel(x)
      last = min(numel(x), first + randi(longest + 1) - 2);
      [part, state] = runsumstream(state, x(first:last));
    else
      part = runsumstream(state);
      last = first;
    end
    y = [y; real(part(:))];
    parts = [parts; imag(part(:))];
    complexParts = complexParts || iscomplex(part);
    first = last + 1;
  end
  if complexParts
    y = complex(y, parts);
  end
end

failed = 0;
randn('state', 29);
rand('state', 29);
stretch = 2^16;

% runsum against the rules, bit for bit: short signals against every kind
% of window (inside, longer than x, wholly before or after it, AHEAD
% negative, beyond WIDTH, at the ends of the 32-bit range), and signals
% around and beyond the stretch between fresh starts.
cases = {};
for n = [0 1 2 5 40]
  for W = unique(max(1, [1 2 3 31 n n + 1 n + 3]))
    for A = unique([-3 0 1 15 W - 1 W W + 5 -W - 2 2^31 - 1 -2^31])
      cases{end + 1} = [n W A];
    end
  end
end
cases = [cases, {[stretch 5 2], [stretch + 1 5 2], [2 * stretch + 1 3 1], [140000 31 15], ...
                 [140000 2 0], [140000 1 3], [140000 2 -1], [70000 17000 8000], ...
                 [70000 17000 -20000], [70000 20000 70000], [90000 16385 16384]}];
for k = 1:numel(cases)
  [n, W, A] = num2cell(cases{k}){:};
  x = awkward_signal(n);
  name = sprintf('runsum n=%d W=%d A=%d', n, W, A);
  failed += expect_sums([name ' = the rules'], runsum(x, W, A), runsum_rules(x, W, A));
  if n <= 40
    failed += expect_sums([name ', a row'], runsum(x.', W, A), runsum_rules(x, W, A).');
  end
end
% The parts of complex X and the channels of a matrix each on their own,
% single X in double from its exact conversion.
x = complex(awkward_signal(300), awkward_signal(300));
failed += expect_sums('runsum: complex by parts', runsum(x, 7, 2), ...
                      complex(runsum_rules(real(x), 7, 2), runsum_rules(imag(x), 7, 2)));
failed += expect_sums('runsum: complex, WIDTH 1', runsum(x, 1, -2), ...
                      complex(runsum_rules(real(x), 1, -2), runsum_rules(imag(x), 1, -2)));
failed += expect_sums('runsum: complex, no imaginary part', runsum(complex([1 2 3], 0), 2), ...
                      complex([1 3 5], [0 0 0]));
X = [awkward_signal(200), awkward_signal(200), awkward_signal(200)];
failed += expect_sums('runsum: channels', runsum(X, 6, 3), ...
                      [runsum_rules(X(:, 1), 6, 3), runsum_rules(X(:, 2), 6, 3), runsum_rules(X(:, 3), 6, 3)]);
failed += expect_sums('runsum: channels, WIDTH 1', runsum(X, 1, 4), ...
                      [runsum_rules(X(:, 1), 1, 4), runsum_rules(X(:, 2), 1, 4), runsum_rules(X(:, 3), 1, 4)]);
xs = single(randn(1000, 1) * 1e3);
xs(10) = NaN;
for W = [1 2 31]
  failed += expect_sums(sprintf('runsum: single, W %d', W), runsum(xs, W, 1), ...
                        single(runsum_rules(double(xs), W, 1)));
end
failed += expect_sums('runsum: single complex', runsum(complex(xs, -xs), 4), ...
                      single(complex(runsum_rules(double(xs), 4, 0), runsum_rules(-double(xs), 4, 0))));
failed += expect_sums('runsum: empty single', runsum(single(zeros(0, 3)), 2), single(zeros(0, 3)));
failed += expect_sums('runsum: empty complex', runsum(complex(zeros(1, 0)), 2), complex(zeros(1, 0)));

% What the rules mean, on fixtures that show it.
x = randn(1e6, 1);
x(1:2) = [-0; NaN];
failed += expect_bits('runsum(x, 1) is x, bit for bit', runsum(x, 1), x);
x = ones(1000, 1);
x(100) = NaN;
y = runsum(x, 10);
failed += expect_equal('a NaN reaches the windows that hold it', find(isnan(y))', 100:109);
failed += expect_equal('the other outputs', y([1:9 110:end])', [1:9, 10 * ones(1, 891)]);
x(100) = Inf;
x(103) = -Inf;
y = runsum(x, 10);
failed += expect_sums('+Inf, both, then -Inf', y(100:113)', [Inf Inf Inf NaN(1, 7) -Inf -Inf -Inf 10]);
% A huge sample swallows the small ones until the fresh start after it has
% left; an overflow stays +Inf until then; both from output STRETCH + 1 on
% are the exact sums again.
x = ones(3 * stretch, 1);
x(1) = 1e16;
y = runsum(x, 2);
failed += expect_equal('1e16: the ones lost after it', unique(y(3:stretch))', 0);
failed += expect_equal('1e16: the exact sums from the fresh start', unique(y(stretch + 1:end))', 2);
x = ones(3 * stretch, 1);
x(stretch + 10:stretch + 11) = 1e308;
y = runsum(x, 2);
failed += expect_equal('overflow: Inf to the fresh start', unique(y(stretch + 11:2 * stretch))', Inf);
failed += expect_equal('overflow: before it and from the fresh start', ...
                       unique(y([2:stretch + 9, 2 * stretch + 1:end]))', 2);
% -0 samples: WIDTH 1 keeps them, a sum starts from +0.
failed += expect_sums('-0 with WIDTH 1', runsum([-0 -0 1], 1, 1), [-0 1 0]);
failed += expect_sums('-0 in a sum', runsum([-0 -0 -0], 2), [0 0 0]);
failed += expect_sums('no sample in any window', runsum([1 2 3], 3, 2^31 - 1), [0 0 0]);

% The translations from movsum that the help gives, bit for bit on whole
% numbers (exact partial sums) and within rounding on random samples; the
% edges as movsum's default cuts them; columns by default, rows by
% transposing; NaN and Inf where movsum gives them.  (Octave 7's movsum
% fails on windows longer than x.)
whole = randi(1000, 50, 3) - 500;
real_x = randn(50, 3);
translations = {
  % movsum arguments, runsum's WIDTH, AHEAD
  {[2 3]}, 6, 3
  {[0 4]}, 5, 4
  {[4 0]}, 5, 0
  {[7 2]}, 10, 2
  {5}, 5, 2
  {9}, 9, 4
  {4}, 4, 1
  {10}, 10, 4
  {2}, 2, 0
};
for r = 1:rows(translations)
  [window, W, A] = translations{r, :};
  name = sprintf('movsum(x, %s) = runsum(x, %d, %d)', mat2str(window{1}), W, A);
  failed += expect_sums([name ', whole numbers'], runsum(whole, W, A), movsum(whole, window{:}));
  failed += expect_sums([name ', along rows'], runsum(whole, W, A).', movsum(whole.', window{:}, 2));
  if any(abs(runsum(real_x, W, A) - movsum(real_x, window{:}))(:) > 1e-13)
    printf('FAIL %s: not within rounding\n', name);
    failed += 1;
  end
  special = whole(:, 1);
  special([5 20 21 35]) = [NaN Inf -Inf -Inf];
  failed += expect_sums([name ', NaN and Inf'], runsum(special, W, A), movsum(special, window{:}));
end
failed += expect_equal('an overflow: movsum gives Inf for the window that overflows', ...
                       {runsum([1e308 1e308 1 2 3], 2), movsum([1e308 1e308 1 2 3], [1 0])}, ...
                       {[1e308 Inf Inf Inf Inf], [1e308 Inf 1e308 3 5]});

% A stream that has turned complex stays complex, whatever the block's
% orientation and class: a block (or the end) whose outputs have no
% imaginary part is still complex, as vfirstream's are.
for shape = {@(v) v, @(v) v.'}
  for cast = {@double, @single}
    s = runsumstream(2, 1);
    flags = [];
    for block = {[1 2 3], [4 5] * 1i, [6 7]}
      [part, s] = runsumstream(s, cast{1}(shape{1}(block{1})));
      flags(end + 1) = iscomplex(part);
    end
    flags(end + 1) = iscomplex(runsumstream(s));
    failed += expect_equal(sprintf('runsumstream stays complex (%s, %s blocks)', ...
                                   func2str(cast{1}), ifelse_rows(shape{1}([1 2]))), ...
                           flags, [0 1 1 1]);
  end
end

% Streams: the blocks' outputs, in order, are one call over the whole
% signal, bit for bit, on random splits into blocks of 0 to 1, 0 to 9 and
% 0 to 60 samples, with every kind of window; complex and single blocks.
for n = [0 1 5 300]
  for W = [1 2 7 40]
    for A = [-3 0 2 W + 3]
      x = awkward_signal(n);
      for longest = [1 9 60]
        failed += expect_sums(sprintf('runsumstream n %d W %d A %d, blocks up to %d', n, W, A, longest), ...
                              in_blocks(x, W, A, longest), runsum(x, W, A));
      end
      z = complex(x, awkward_signal(n));
      % (An empty signal has no block to make the outputs complex or single.)
      if n > 0
        failed += expect_sums(sprintf('runsumstream complex n %d W %d A %d', n, W, A), ...
                              in_blocks(z, W, A, 9), runsum(z, W, A));
        failed += expect_sums(sprintf('runsumstream single n %d W %d A %d', n, W, A), ...
                              in_blocks(single(x), W, A, 9), runsum(single(x), W, A));
      end
    end
  end
end
% Across fresh starts: long blocks, and one-sample blocks around the start
% at output STRETCH + 1 (and at 4 * W + 1 for a wide window).
x = awkward_signal(2 * stretch + 500);
for WA = [31 15; 2 0; 1 3; 20000 -5; 17000 17005]'
  [W, A] = num2cell(WA){:};
  whole = runsum(x, W, A);
  failed += expect_sums(sprintf('runsumstream W %d A %d, blocks up to 5000', W, A), ...
                        in_blocks(x, W, A, 5000), whole);
  at = max(stretch, 4 * W) - 40;
  state = runsumstream(W, A);
  [y, state] = runsumstream(state, x(1:at));
  for i = at + 1:at + 100
    [part, state] = runsumstream(state, x(i));
    y = [y; part];
  end
  [part, state] = runsumstream(state, x(at + 101:end));
  y = [y; part; runsumstream(state)];
  failed += expect_sums(sprintf('runsumstream W %d A %d, one sample at a time at the fresh start', W, A), ...
                        y, whole);
end
% A state is a value: an older one used again continues from there.
x = randn(100, 1);
s0 = runsumstream(5, 2);
[a, s1] = runsumstream(s0, x(1:40));
[b, s2] = runsumstream(s1, x(41:100));
[c, s2again] = runsumstream(s1, -x(41:100));
[d, s3] = runsumstream(s0, x);
failed += expect_sums('runsumstream: the state after the first block', [a; b; runsumstream(s2)], ...
                      runsum(x, 5, 2));
failed += expect_sums('runsumstream: the state after the first block, used again', ...
                      [a; c; runsumstream(s2again)], runsum([x(1:40); -x(41:100)], 5, 2));
failed += expect_sums('runsumstream: the first state used again', [d; runsumstream(s3)], runsum(x, 5, 2));

% Malformed states, each refused with the one message: {name, state}.
[~, good] = runsumstream(runsumstream(3, 1), [1 2 3 4 5]);
edit = @(field, value) setfield(good, field, value);
old = rmfield(good, 'single');
malformed = {
  'not a scalar struct', [good good]
  'a field missing', rmfield(good, 'previous')
  'a field added', setfield(good, 'extra', 1)
  'an older state without single', old
  'kind', edit('kind', 'vfirstream')
  'kind as numbers', edit('kind', double('runsumstream'))
  'width 0', edit('width', 0)
  'width fractional', edit('width', 3.5)
  'width single', edit('width', single(3))
  'ahead fractional', edit('ahead', 0.5)
  'ahead a char', edit('ahead', '1')
  'history a row', edit('history', good.history.')
  'history single', edit('history', single(good.history))
  'history sparse', edit('history', sparse(good.history))
  'history one sample more', edit('history', [good.history; 1])
  'history one sample less', edit('history', good.history(2:end))
  'first moved', edit('first', good.first + 1)
  'first 0', edit('first', 0)
  'emitted', edit('emitted', good.emitted - 1)
  'emitted fractional', edit('emitted', good.emitted + 0.5)
  'previous NaN', edit('previous', NaN)
  'previous a pair', edit('previous', [1 2])
  'previous a char', edit('previous', 'a')
  'row a number', edit('row', 0)
  'single a number', edit('single', 1)
  'ended a number', edit('ended', 0)
  'ended after too few outputs', edit('ended', true)
  'previous before any output', setfield(runsumstream(3), 'previous', 1)
};
for r = 1:rows(malformed)
  [name, state] = malformed{r, :};
  failed += expect_error(['runsumstream: a state with ' name], @() runsumstream(state, 1), ...
                         'runsumstream: STATE must be a state that runsumstream returned');
  failed += expect_error(['runsumstream: ending a state with ' name], @() runsumstream(state), ...
                         'runsumstream: STATE must be a state that runsumstream returned');
end
[~, ended] = runsumstream(good);
failed += expect_error('runsumstream: ended', @() runsumstream(ended, 1), ...
  'runsumstream: the stream has ended: start a new one with runsumstream (WIDTH, AHEAD)');

% Refusals: {call, message, the message as help quotes it}.
refusals = {
  @() runsum(int8([1 2]), 2), 'runsum: X must be double or single, not int8', 'runsum: X must be double or single, not CLASS'
  @() runsum([1 2], single(2)), 'runsum: WIDTH must be double, not single', 'runsum: WIDTH must be double, not CLASS'
  @() runsum([1 2], 2, single(0)), 'runsum: AHEAD must be double, not single', 'runsum: WIDTH must be double, not CLASS'
  @() runsum(single(ones(2, 2, 2)), 2), 'runsum: X must be a vector or a matrix, not 3-dimensional', 'runsum: X must be a vector or a matrix, not D-dimensional'
  @() runsumstream(single(2)), 'runsumstream: WIDTH must be double, not single', 'those of RUNSUM, headed by "runsumstream:"'
  @() runsumstream(runsumstream(2), int16(1)), 'runsumstream: X must be double or single, not int16', 'those of RUNSUM, headed by "runsumstream:"'
  @() runsumstream(runsumstream(2), single(ones(2))), 'runsumstream: X must be a vector (one block of one signal), not 2x2', 'runsumstream: X must be a vector (one block of one signal), not RxC'
};
failed += check_refusals(refusals);

% With the plug-in missing from the path (the archive's top folder holds
% only its help text), both functions name the folder to add.  Copies of
% the functions in a folder of this test's own, beside k__rsum's help
% text alone; the path restored afterwards.
plugins = fileparts(which('k__rsum'));
wrappers = fileparts(which('runsum'));
top = tempname();
mkdir(top);
copyfile(fullfile(wrappers, 'runsum.m'), top);
copyfile(fullfile(wrappers, 'runsumstream.m'), top);
copyfile(fullfile(wrappers, 'private'), fullfile(top, 'private'));
copyfile(fullfile(plugins, 'k__rsum.m'), top);
saved = path();
rmpath(plugins);
if !strcmp(wrappers, plugins)
  rmpath(wrappers);
end
addpath(top);
hint = 'k__rsum is not a compiled plug-in on the path: add the archive''s octave/ folder, which holds k__rsum.mex, not its top folder';
failed += expect_error('runsum without the plug-in', @() runsum([1 2], 2), ['runsum: ' hint]);
failed += expect_error('runsumstream without the plug-in', @() runsumstream(2), ['runsumstream: ' hint]);
path(saved);
confirm_recursive_rmdir(false, 'local');
rmdir(top, 's');
failed += expect_equal('the plug-in back on the path', runsum([1 2], 2), [1 3]);
for caller = {'runsum', 'runsumstream'}
  if isempty(strfind(evalc(['help ' caller{1}]), 'k__rsum is not a compiled plug-in on the path: add the archive''s octave/ folder, which holds k__rsum.mex, not its top folder'))
    printf('FAIL help %s does not quote the folder hint\n', caller{1});
    failed += 1;
  end
end

% The help's examples, as printed: each "runsum(...)  % [values]" line
% gives its values, and a movsum call named on the line the same.
lines = strtrim(strsplit(evalc('help runsum'), "\n"));
examples = 0;
for l = 1:numel(lines)
  parts = regexp(lines{l}, '^(runsum\(.*?\))\s+% (\[[^\]]*\]''?)(.*)$', 'tokens', 'once');
  if isempty(parts)
    continue;
  end
  examples += 1;
  got = eval(parts{1});
  failed += expect_equal(['help runsum: ' parts{1}], got(:).', eval(parts{2})(:).');
  also = regexp(parts{3}, 'movsum\(.*\)', 'match', 'once');
  if !isempty(also)
    failed += expect_equal(['help runsum: ' parts{1} ' is ' also], got, eval(also));
  end
end
failed += expect_equal('help runsum: examples found', examples, 5);
% Moving energy, the example of help runsum: within one stretch the
% burst's residue, larger than the quiet sums and here negative, stays in
% every later output; clamping removes the sign.
W = 256;
s = sin(2.1 * (1:10000)' .^ 2);
x = [1e4 * s(1:W); 1e-4 * s(W + 1:end)];
energy = runsum(x .^ 2, W);
exact = movsum(x .^ 2, [W - 1 0]);
quiet = 2 * W:numel(x);
failed += expect_equal('moving energy: negative outputs from 512 on', nnz(energy(quiet) < 0), 9489);
failed += expect_equal('moving energy: the smallest, the true range, the residue', ...
                       sprintf('%.3g %.3g %.2g %.3g', min(energy(quiet)), min(exact(quiet)), ...
                               max(exact(quiet)), energy(end) - exact(end)), ...
                       '-7.48e-06 1.17e-06 1.4e-06 -8.65e-06');
failed += expect_equal('moving energy clamped', nnz(max(energy, 0) < 0), 0);
failed += check_help('runsum', {'MOVSUM(X, [NB NA]) is RUNSUM(X, NB+NA+1, NA)', 'RUNSUM(X, W, W/2-1)', ...
                                'no DIM argument', 'B = max(2^16, 4*WIDTH)', 'returned as single'});
failed += check_help('runsumstream', {'A state is a value', 'continues from there', 'single'});

printf('runsum: %d failure(s)\n', failed);
exit(failed > 0);
