% Host-level comparison in Octave: what one call costs against a plug-in
% that does nothing (k__empty, built by bench/run.sh), and at N = 2^20
% k__rsum against the built-in ways of forming running sums, and k__vfir
% against filtering the signal with every row of the bank and picking each
% output by its selector.
%
%   octave-cli --path dist/octave --path build/bench/octave bench/octave_bench.m
%
% Per call: rounds of a few hundred calls of each plug-in in turn, the
% plug-ins interleaved round by round, each plug-in's median round; the
% empty plug-in gets the same arguments as the plug-in it stands beside, so
% that the ratio is what our gateway and kernel add to the host's own cost.
%
% Each time is the fastest of several runs (tic/toc).  "Extra memory" is
% the bytes of the N-element arrays a way creates during the call, its
% result included, counted from the expressions it evaluates; the plug-ins
% create none, because they write into Out, which the caller made with
% zeros() beforehand.  Out must own its storage: it is made afresh right
% before every call, since writing into an array that shares its data with
% another variable would change both.
1;

% The fastest of up to RUNS calls of F; after the third call, only while
% the calls so far took less than two seconds (movsum is slow).
function t = fastest(f, runs)
  t = inf;
  total = 0;
  for r = 1:runs
    tic;
    f();
    elapsed = toc;
    t = min(t, elapsed);
    total = total + elapsed;
    if r >= 3 && total > 2
      break;
    end
  end
end

% k__rsum's time for one call, Out made with zeros() just before it and
% outside the timed part.
function t = time_rsum(x, w, ahead, runs)
  t = inf;
  for r = 1:runs
    out = zeros(numel(x), 1);
    tic;
    k__rsum(out, x, w, ahead, 1);
    t = min(t, toc);
  end
end

function t = time_vfir(x, bank, sel, shift, runs)
  t = inf;
  for r = 1:runs
    out = zeros(1, numel(x));
    tic;
    k__vfir(out, x, bank, sel, shift);
    t = min(t, toc);
  end
end

% Seconds per call over M calls, Out reused (it owns its storage; k__vfir
% keeps adding into it, which changes no cost).  Each loop names its
% plug-in: calling through a handle or feval would add its own cost to
% every call.
function t = calls_vfir(m, out, x, bank, sel, shift)
  tic;
  for c = 1:m
    k__vfir(out, x, bank, sel, shift);
  end
  t = toc / m;
end

function t = calls_empty_vfir(m, out, x, bank, sel, shift)
  tic;
  for c = 1:m
    k__empty(out, x, bank, sel, shift);
  end
  t = toc / m;
end

function t = calls_rsum(m, out, x, w, ahead)
  tic;
  for c = 1:m
    k__rsum(out, x, w, ahead, 1);
  end
  t = toc / m;
end

function t = calls_empty_rsum(m, out, x, w, ahead)
  tic;
  for c = 1:m
    k__empty(out, x, w, ahead, 1);
  end
  t = toc / m;
end

function y = cumsum_difference(x, w)
  c = cumsum(x);
  y = c - [zeros(w, 1); c(1:end - w)];
end

function y = filter_each_row(x, bank, sel)
  y = zeros(size(x));
  for r = 1:rows(bank)
    picked = sel == r;
    yr = filter(bank(r, :), 1, x);
    y(picked) = yr(picked);
  end
end

function heading()
  printf('  %-36s %10s %10s %7s %13s %12s\n', 'peer', 'peer ms', 'ours ms', 'ratio', ...
         'extra memory', 'largest diff');
end

% One peer against the plug-in: times, their ratio, the peer's extra memory
% (ours is 0) and the largest difference between the two results.
function report(name, t, ours, bytes, difference)
  printf('  %-36s %10.3f %10.3f %7.2f %10.1f MB %12.3g\n', name, 1e3 * t, 1e3 * ours, ...
         t / ours, bytes / 2^20, difference);
end

runs = 9;
n = 2^20;
vec = 8 * n;  % bytes of one N-element double vector
rand('state', 1);
randn('state', 1);

% ------------------------------------------------------------ per call
% k__vfir with K = 3, A = 2, random selectors, Shift 1; k__rsum with
% Width 3, Ahead 1.
sizes = [1, 8, 64, 1024];
rounds = 31;
per_round = 300;
printf('Cost of one call (median of %d interleaved rounds of %d calls each)\n', rounds, ...
       per_round);
printf('  k__vfir: K = 3, A = 2, random selectors; k__rsum: Width 3, Ahead 1\n');
printf('  %6s %12s %12s %7s %12s %12s %7s\n', 'N', 'empty us', 'k__vfir us', 'ratio', ...
       'empty us', 'k__rsum us', 'ratio');
for n_call = sizes
  vx = randn(1, n_call);
  vout = zeros(1, n_call);
  vbank = randn(2, 3);
  vsel = randi(2, 1, n_call);
  rx = randn(n_call, 1);
  rout = zeros(n_call, 1);
  t = zeros(rounds, 4);
  for r = 1:rounds
    t(r, 1) = calls_empty_vfir(per_round, vout, vx, vbank, vsel, 1);
    t(r, 2) = calls_vfir(per_round, vout, vx, vbank, vsel, 1);
    t(r, 3) = calls_empty_rsum(per_round, rout, rx, 3, 1);
    t(r, 4) = calls_rsum(per_round, rout, rx, 3, 1);
  end
  m = median(t) * 1e6;
  printf('  %6d %12.3f %12.3f %7.2f %12.3f %12.3f %7.2f\n', n_call, m(1), m(2), m(2) / m(1), ...
         m(3), m(4), m(4) / m(3));
end
printf('  targets at N = 8 and 64: k__vfir / empty at most 1.25, k__rsum / empty at most 1.15\n\n');

% ------------------------------------------------------------ k__rsum
w = 100;
x = randn(n, 1);
printf('k__rsum, N = 2^20, Width %d, Ahead 0 (the window ends at the current sample)\n', w);
ours = time_rsum(x, w, 0, runs);
heading();

out = zeros(n, 1);
k__rsum(out, x, w, 0, 1);
peers = {
  % name, function, bytes: its result, plus what it builds on the way
  'movsum(x, [W-1 0])', @() movsum(x, [w - 1, 0]), vec;
  'cumsum difference', @() cumsum_difference(x, w), 4 * vec;
  'filter(ones(W,1), 1, x)', @() filter(ones(w, 1), 1, x), vec;
};
% movsum: at least its result (Octave builds it in m-code, with further
% temporaries of its own).  cumsum difference: c, c(1:end-W), the shifted
% copy and the result.  filter: its result.
best = inf;
for p = 1:rows(peers)
  f = peers{p, 2};
  t = fastest(f, runs);
  best = min(best, t);
  report(peers{p, 1}, t, ours, peers{p, 3}, max(abs(f() - out)));
end
printf('  movsum: its result only; its m-code creates further temporaries of its own.\n');
printf('  fastest peer / k__rsum: %.2f (target at least 1.5)\n\n', best / ours);

% ------------------------------------------------------------ k__vfir
k = 32;
x = randn(1, n);
% runs of 64 to 256 outputs on one row
lengths = randi([64, 256], 1, ceil(n / 64));
for a = [8, 4]
  bank = randn(a, k);
  random_sel = randi(a, 1, n);
  runs_sel = repelem(randi(a, 1, numel(lengths)), lengths);
  runs_sel = runs_sel(1:n);
  printf('k__vfir, N = 2^20, A = %d, K = %d, Shift 0 (causal, as filter computes)\n', a, k);
  heading();
  for s = {{'random selectors', random_sel}, {'runs of 64 to 256', runs_sel}}
    label = s{1}{1};
    sel = s{1}{2};
    ours = time_vfir(x, bank, sel, 0, runs);
    out = zeros(1, n);
    k__vfir(out, x, bank, sel, 0);
    % Per row: its filter output (an N-vector), the logical mask (1 byte an
    % element) and the picked values; then the result.
    bytes = a * (vec + n) + n * 8 + vec;
    t = fastest(@() filter_each_row(x, bank, sel), runs);
    report(['filter per row, ', label], t, ours, bytes, ...
           max(abs(filter_each_row(x, bank, sel) - out)));
  end
  printf('\n');
end
printf('  targets, random selectors: filter per row / k__vfir at least 24 at A = 8, 25 at A = 4\n');
