% Writes the fixture test_octave.py reads: calls of the Octave wrappers
% (vfirfilter, runsum, vfirstream, runsumstream, from the folder on the
% path) on random inputs, each case's inputs and its output (or the
% wrapper's error message), into the MAT file named by the first argument.
% Each case is in one of two groups, which must agree alike: "wrappers",
% calls whose results the wrappers have given since before the Python
% package, and "definitions", those of the definitions the wrappers and the
% package share (runsum's restart blocks and non-finite samples, complex
% banks, single data).
%   octave-cli octave_fixture.m FILE
args = argv ();
file = args{1};
randn ('state', 31);
rand ('state', 31);
s = struct ();
count = 0;

function x = values (n, c)
  % Magnitudes 2^-20 .. 2^20, both signs, some signed zeros.
  x = randn (n, c) .* 2 .^ round (40 * rand (n, c) - 20);
  x(rand (n, c) < 0.06) = 0;
  x(rand (n, c) < 0.06) = -0;
end

function x = nonfinite (x)
  x(rand (size (x)) < 0.03) = NaN;
  x(rand (size (x)) < 0.03) = Inf;
  x(rand (size (x)) < 0.03) = -Inf;
end

function s = store (s, k, group, kind, inputs, call)
  prefix = sprintf ('c%03d_', k);
  s.([prefix 'group']) = group;
  s.([prefix 'kind']) = kind;
  names = fieldnames (inputs);
  for f = 1:numel (names)
    s.([prefix names{f}]) = inputs.(names{f});
  end
  try
    s.([prefix 'y']) = call ();
    s.([prefix 'error']) = '';
  catch problem
    s.([prefix 'y']) = [];
    s.([prefix 'error']) = problem.message;
  end
end

function y = streamed (start, push, finish, x, select, cuts)
  % One stream over x, split at cuts (block k is x(cuts(k)+1 : cuts(k+1))).
  state = start ();
  y = zeros (0, 1);
  for k = 1:numel (cuts) - 1
    block = x(cuts(k) + 1 : cuts(k + 1));
    if isempty (select)
      [part, state] = push (state, block, []);
    elseif isscalar (select)
      [part, state] = push (state, block, select);
    else
      [part, state] = push (state, block, select(cuts(k) + 1 : cuts(k + 1)));
    end
    y = [y; part(:)];
  end
  y = [y; finish(state)(:)];
end

function cuts = splits (n)
  % Empty and one-sample blocks among longer ones.
  cuts = unique ([0, 0, 1, 1, 2, sort(randi ([0 n], 1, 6)), n]);
  cuts = sort ([cuts, cuts(2)]);
end

vfir = @(inputs) @() vfirfilter (inputs.bank, inputs.select, inputs.x, inputs.shift);
sums = @(inputs) @() runsum (inputs.x, inputs.width, inputs.ahead);
vstream = @(inputs) @() streamed (@() vfirstream (inputs.bank, inputs.shift), ...
                                  @(st, b, sel) vfirstream (st, b, sel), @(st) vfirstream (st), ...
                                  inputs.x, inputs.select, inputs.cuts);
rstream = @(inputs) @() streamed (@() runsumstream (inputs.width, inputs.ahead), ...
                                  @(st, b, sel) runsumstream (st, b), @(st) runsumstream (st), ...
                                  inputs.x, [], inputs.cuts);

% vfirfilter: real banks, real and complex signals, rows, columns, channels.
for shift = [0, 2, -3, 4, 7, 60, -60, 2^31 - 1, -2^31]
  for shape = {[1 40], [40 1], [30 3], [1 3]}
    n = shape{1}(1); c = shape{1}(2);
    if n == 1, n = c; end
    in = struct ('bank', values (3, 5), 'select', randi (3, shape{1}), 'x', values (shape{1}(1), shape{1}(2)), 'shift', shift);
    if shape{1}(1) == 30
      in.select = randi (3, 30, 1);
    end
    count = count + 1; s = store (s, count, 'wrappers', 'vfirfilter', in, vfir (in));
  end
end
in = struct ('bank', values (2, 4), 'select', randi (2, 25, 2), 'x', complex (values (25, 2), values (25, 2)), 'shift', 1);
count = count + 1; s = store (s, count, 'wrappers', 'vfirfilter', in, vfir (in));
in = struct ('bank', values (1, 6), 'select', 1, 'x', values (1, 50), 'shift', 5);
count = count + 1; s = store (s, count, 'wrappers', 'vfirfilter', in, vfir (in));

% runsum: finite signals, windows never wholly after the end, one block.
for width = [2, 3, 7, 31, 500]
  for ahead = unique ([0, 1, floor(width / 2), width - 1, -3, -600])
    in = struct ('x', values (300, 1), 'width', width, 'ahead', ahead);
    count = count + 1; s = store (s, count, 'wrappers', 'runsum', in, sums (in));
  end
end
in = struct ('x', values (1, 64), 'width', 5, 'ahead', 2);
count = count + 1; s = store (s, count, 'wrappers', 'runsum', in, sums (in));
in = struct ('x', complex (values (40, 3), values (40, 3)), 'width', 4, 'ahead', 1);
count = count + 1; s = store (s, count, 'wrappers', 'runsum', in, sums (in));

% The streams on real data, split with empty and one-sample blocks.
for shift = [0, 3, -2, 9]
  in = struct ('bank', values (3, 4), 'shift', shift, 'x', values (80, 1), 'select', randi (3, 80, 1), 'cuts', splits (80));
  count = count + 1; s = store (s, count, 'wrappers', 'vfirstream', in, vstream (in));
end
for ahead = [0, 2, -4]
  in = struct ('width', 6, 'ahead', ahead, 'x', values (90, 1), 'cuts', splits (90));
  count = count + 1; s = store (s, count, 'wrappers', 'runsumstream', in, rstream (in));
end

% The shared definitions: complex banks, single data.
in = struct ('bank', complex (values (3, 5), values (3, 5)), 'select', randi (3, 40, 1), 'x', values (40, 1), 'shift', 2);
count = count + 1; s = store (s, count, 'definitions', 'vfirfilter', in, vfir (in));
in = struct ('bank', complex (values (2, 6), values (2, 6)), 'select', randi (2, 30, 2), 'x', complex (values (30, 2), values (30, 2)), 'shift', -1);
count = count + 1; s = store (s, count, 'definitions', 'vfirfilter', in, vfir (in));
in = struct ('bank', values (2, 3), 'select', randi (2, 1, 20), 'x', single (values (1, 20)), 'shift', 1);
count = count + 1; s = store (s, count, 'definitions', 'vfirfilter', in, vfir (in));
in = struct ('bank', single (values (2, 3)), 'select', 2, 'x', values (20, 1), 'shift', 0);
count = count + 1; s = store (s, count, 'definitions', 'vfirfilter', in, vfir (in));
in = struct ('bank', complex (values (2, 3), values (2, 3)), 'shift', 2, 'x', values (60, 1), 'select', randi (2, 60, 1), 'cuts', splits (60));
count = count + 1; s = store (s, count, 'definitions', 'vfirstream', in, vstream (in));

% runsum's restart blocks, non-finite samples, width 1, empty windows.
for width = [1, 2, 7, 40]
  for ahead = [0, 3, -5, 50]
    in = struct ('x', nonfinite (values (200, 1)), 'width', width, 'ahead', ahead);
    count = count + 1; s = store (s, count, 'definitions', 'runsum', in, sums (in));
  end
end
x = values (2 * 65536 + 300, 1);
x([65530, 65540, 65541]) = [1e16, 1e308, 1e308];
x([100, 131000, 131075]) = [NaN, Inf, -Inf];
for wa = [5 2; 31 15; 20000 9000]'
  in = struct ('x', x, 'width', wa(1), 'ahead', wa(2));
  count = count + 1; s = store (s, count, 'definitions', 'runsum', in, sums (in));
end
in = struct ('x', single (nonfinite (values (50, 2))), 'width', 3, 'ahead', 1);
count = count + 1; s = store (s, count, 'definitions', 'runsum', in, sums (in));
in = struct ('x', complex (nonfinite (values (50, 1)), values (50, 1)), 'width', 4, 'ahead', 0);
count = count + 1; s = store (s, count, 'definitions', 'runsum', in, sums (in));
in = struct ('x', x(65000:67000), 'width', 4, 'ahead', 2, 'cuts', splits (2001));
count = count + 1; s = store (s, count, 'definitions', 'runsumstream', in, rstream (in));

s.count = count;
save ('-mat7-binary', file, '-struct', 's');
