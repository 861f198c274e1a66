% What the function layer costs over the plug-in calls it makes, both
% layers side by side in one run: vfirfilter against zeros + ones + k__vfir
% (and against filter, which it replaces), runsum against zeros + k__rsum,
% each for one real channel of N = 1e7 samples, four channels of N/4 and
% one complex channel of N.
%
%   octave-cli --path dist/octave bench/layer_bench.m      (bench/run.sh runs it)
%
% The plug-in calls are the fewest a caller needs, timed the same way as
% the function: each output made by zeros (and, for one filter, its
% selectors by ones) inside the timed part, as the function makes them;
% the channels of a matrix handed to the plug-in as columns made before the
% timing (a caller of the plug-in alone needs such copies; the function
% makes none); complex data split by real and imag and joined by complex
% inside it, since the plug-ins take real arrays only.  Rounds of one call
% of every way in turn, the ways interleaved round by round, so that a
% burst of load on the shared machine falls on all of them alike; each
% ratio is of the fastest rounds (load only ever adds to a time), with the
% ratio of the medians beside it.  Each function's result is checked
% against its plug-in calls: bit for bit for vfirfilter, within rounding
% for runsum (it starts afresh every max(2^16, 4*WIDTH) outputs; the one
% call does not).
1;

function t = timed(f)
  tic;
  f();
  t = toc;
end

% One real part or channel through the plug-in, into an output of its own.
function out = vfir_one(part, b, sel, shift)
  out = zeros(1, numel(part));
  k__vfir(out, part, b, sel, shift);
end

function out = rsum_one(part, width, ahead)
  out = zeros(numel(part), 1);
  k__rsum(out, part, width, ahead, 1);
end

% Complex data as the plug-in calls on its parts that a caller needs.
function y = by_parts(z, one_part)
  y = complex(one_part(real(z)), one_part(imag(z)));
end

% One filter for every output: one column of selectors, shared.
function y = vfir_calls(data, b, shift)
  if iscell(data)
    sel = ones(numel(data{1}), 1);
    y = cellfun(@(part) vfir_one(part, b, sel, shift), data, 'UniformOutput', false);
  else
    sel = ones(numel(data), 1);
    y = by_parts(data, @(part) vfir_one(part, b, sel, shift));
  end
end

function y = rsum_calls(data, width, ahead)
  if iscell(data)
    y = cellfun(@(part) rsum_one(part, width, ahead), data, 'UniformOutput', false);
  else
    y = by_parts(data, @(part) rsum_one(part, width, ahead));
  end
end

n = 1e7;
taps = 16;
width = 31;
ahead = 15;
rounds = 7;
randn('state', 1);
b = randn(1, taps);
x = randn(n, 1);
X = randn(n / 4, 4);
Xcolumns = num2cell(X, 1);
z = complex(randn(n, 1), randn(n, 1));
xn = x;
xn(1000:1000:end) = NaN;

% name, the function's call, the plug-in calls, the peer (or empty)
ways = {
  'vfirfilter, one real channel', @() vfirfilter(b, 1, x), ...
    @() vfir_calls({x}, b, 0), @() filter(b, 1, x)
  'vfirfilter, four channels', @() vfirfilter(b, 1, X), ...
    @() vfir_calls(Xcolumns, b, 0), @() filter(b, 1, X)
  'vfirfilter, complex X', @() vfirfilter(b, 1, z), ...
    @() vfir_calls(z, b, 0), @() filter(b, 1, z)
  'runsum, one real channel', @() runsum(x, width, ahead), ...
    @() rsum_calls({x}, width, ahead), []
  'runsum, four channels', @() runsum(X, width, ahead), ...
    @() rsum_calls(Xcolumns, width, ahead), []
  'runsum, complex X', @() runsum(z, width, ahead), ...
    @() rsum_calls(z, width, ahead), []
  'runsum, a NaN every 1000', @() runsum(xn, width, ahead), ...
    @() rsum_calls({xn}, width, ahead), []
};

% vfirfilter gives its plug-in calls' bits; runsum starts its sums afresh
% every max(2^16, 4*WIDTH) outputs, where the one plug-in call over the
% whole signal carries its rounding residue on, so the two agree within
% rounding only.
for w = 1:rows(ways)
  [name, ours, plugin] = ways{w, 1:3};
  mine = ours();
  theirs = plugin();
  if iscell(theirs)
    theirs = cell2mat(cellfun(@(c) c(:), theirs, 'UniformOutput', false));
  end
  if !isequal(size(mine(:)), size(theirs(:)))
    printf('NOTE %s: not the plug-in calls'' size\n', name);
  elseif strncmp(name, 'runsum', 6)
    % (where the one call's sums are still finite: a NaN stays in them)
    kept = isfinite(theirs(:));
    if max([0; abs(mine(kept) - theirs(kept))]) > 1e-9
      printf('NOTE %s: not the plug-in calls'' sums within rounding\n', name);
    end
  elseif any(typecast([real(mine(:)); imag(mine(:))], 'uint64') ...
             != typecast([real(theirs(:)); imag(theirs(:))], 'uint64'))
    printf('NOTE %s: not the plug-in calls'' bits\n', name);
  end
end
clear mine theirs;

t = nan(rounds, rows(ways), 3);
for r = 1:rounds
  for w = 1:rows(ways)
    for k = 1:3
      if !isempty(ways{w, k + 1})
        t(r, w, k) = timed(ways{w, k + 1});
      end
    end
  end
end

load = strsplit(fileread('/proc/loadavg'));
printf('Function layer against its plug-in calls (N = %g, K = %d; Width %d, Ahead %d; %d rounds, %d processors, load %s)\n', ...
       n, taps, width, ahead, rounds, nproc(), strjoin(load(1:3), ' '));
printf('  %-30s %10s %10s %10s %8s %8s %9s %8s\n', 'call', 'ours ms', 'plug-in', 'peer ms', ...
       'ratio', '(median)', 'vs peer', 'target');
% With NaN or Inf samples present, 4 times the finite data's 1.5.
targets = [1.2 1.5 1.5 1.5 1.5 1.5 6];
for w = 1:rows(ways)
  fastest = squeeze(min(t(:, w, :), [], 1));
  middle = squeeze(median(t(:, w, :), 1));
  ratio = fastest(1) / fastest(2);
  if isnan(fastest(3))
    peer = '';
    versus = '';
  else
    peer = sprintf('%10.1f', 1e3 * fastest(3));
    versus = sprintf('%9.2f', fastest(1) / fastest(3));
  end
  verdict = 'met';
  if ratio > targets(w)
    verdict = 'MISSED';
  end
  printf('  %-30s %10.1f %10.1f %10s %8.2f %8.2f %9s %5.1f %s\n', ways{w, 1}, 1e3 * fastest(1), ...
         1e3 * fastest(2), peer, ratio, middle(1) / middle(2), versus, targets(w), verdict);
end
printf('  ratio: ours / plug-in calls (fastest rounds); vs peer: ours / filter (at most 1 for one real channel)\n');

% The cost of a call itself: N = 8, one filter of K = 3 taps, Width 3; per
% call, median of interleaved rounds of 200 calls each.
small = randn(8, 1);
b3 = [1 2 3];
state = vfirstream(b3);
perCall = {
  'vfirfilter (b, 1, x)', @() vfirfilter(b3, 1, small), @() vfir_calls({small}, b3, 0)
  'vfirstream block (s, x, 1)', @() vfirstream(state, small, 1), @() vfir_calls({small}, b3, 0)
  'runsum (x, 3)', @() runsum(small, 3), @() rsum_calls({small}, 3, 0)
};
calls = 200;
t = zeros(15, rows(perCall), 2);
for r = 1:rows(t)
  for w = 1:rows(perCall)
    for k = 1:2
      f = perCall{w, k + 1};
      tic;
      for c = 1:calls
        f();
      end
      t(r, w, k) = toc / calls;
    end
  end
end
printf('\nOne small call (N = 8; median of %d interleaved rounds of %d calls)\n', rows(t), calls);
printf('  %-30s %10s %10s %10s\n', 'call', 'ours us', 'plug-in', 'added us');
for w = 1:rows(perCall)
  m = 1e6 * squeeze(median(t(:, w, :), 1));
  printf('  %-30s %10.1f %10.1f %10.1f\n', perCall{w, 1}, m(1), m(2), m(1) - m(2));
end
printf('  (through a function handle, as both are called here; the plug-in calls with their zeros and ones)\n');
