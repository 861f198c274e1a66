% The README's figure: both plug-ins at work, drawn headless.
%
%   octave-cli --path dist/octave scripts/figure.m OUT.png [BENCH.json]
%
% scripts/make_figure.sh runs it.  The first figure shows k__vfir with a
% bank of two filters, switching from the low-pass row to the high-pass row
% halfway through, and k__rsum's running sums beside the exact window sums.  With a benchmark result of bench/run.sh
% (Google Benchmark JSON) a second figure, OUT with "_cost" before the
% extension, shows the cost per output of both kernels' public entries
% against N and against the window width (k__rsum) or the filter length
% (k__vfir).
1;

% Prints figure H as a WIDTH x HEIGHT PNG.  The gnuplot toolkit scales the
% fonts with the picture, so they are set small enough to stay in proportion.
function print_readable(h, file, width, height)
  set(findall(h, 'type', 'axes'), 'fontsize', 6);
  set(findall(h, 'type', 'text'), 'fontsize', 6);
  print(h, '-dpngcairo', sprintf('-S%d,%d', width, height), file);
end

% The sum of X correct to within an ulp or so: compensated (Neumaier)
% summation carries each addition's rounding error along and adds it at the
% end.
function total = exact_sum(x)
  total = 0;
  carried = 0;
  for v = x(:)'
    t = total + v;
    if abs(total) >= abs(v)
      carried += (total - t) + v;
    else
      carried += (v - t) + total;
    end
    total = t;
  end
  total += carried;
end

function draw_plugins(file)
  % k__vfir: a slow and a fast sine; 31-tap windowed-sinc low-pass (row 1)
  % and its spectral inverse, a high-pass (row 2); Shift (K-1)/2 centres
  % both filters, so the output keeps the input's phase.
  n = 300;
  t = 1:n;
  x = sin(2 * pi * t / 100) + 0.5 * sin(2 * pi * 0.15 * t);
  taps = 41;
  centre = (taps - 1) / 2;
  k = 0:taps - 1;
  cutoff = 0.06;  % cycles per sample
  window = 0.54 - 0.46 * cos(2 * pi * k / (taps - 1));
  lowpass = 2 * cutoff * sinc(2 * cutoff * (k - centre)) .* window;
  lowpass = lowpass / sum(lowpass);
  highpass = -lowpass;
  highpass(centre + 1) += 1;
  switchAt = 150;
  select = [ones(1, switchAt), 2 * ones(1, n - switchAt)];
  y = zeros(1, n);
  k__vfir(y, x, [lowpass; highpass], select, centre);

  % k__rsum: a noisy signal, centred windows of 31 samples.
  randn('state', 7);
  s = (sin(2 * pi * t / 100) + 0.35 * randn(1, n))';
  width = 31;
  ahead = 15;
  running = zeros(n, 1);
  k__rsum(running, s, width, ahead, 1);
  direct = zeros(n, 1);
  for i = 1:n
    direct(i) = exact_sum(s(max(1, i + ahead - width + 1):min(n, i + ahead)));
  end
  if max(abs(running - direct)) > 1e-9
    error('figure: k__rsum differs from the window sums by %g', max(abs(running - direct)));
  end

  h = figure('visible', 'off');

  subplot(3, 1, 1);
  plot(t, x, 'color', [0.65 0.65 0.65], t, y, 'b', 'linewidth', 1.5);
  hold on;
  plot([switchAt switchAt] + 0.5, [-2 2], 'k--');
  hold off;
  axis([1 n -2.4 1.8]);
  text(10, 1.55, 'Select = 1: low-pass row of Bank', 'fontsize', 8);
  text(switchAt + 10, 1.55, 'Select = 2: high-pass row of Bank', 'fontsize', 8);
  legend({'Signal', 'Out'}, 'location', 'south', 'orientation', 'horizontal');
  title('k__vfir(Out, Signal, Bank, Select, 20): two 41-tap filters, centred', ...
        'interpreter', 'none');

  subplot(3, 1, 2);
  plot(t, direct, 'k', 'linewidth', 2.5, t(1:3:end), running(1:3:end), 'r.', 'markersize', 9);
  axis([1 n -75 32]);
  % Labelled after the legend is made, so that no TeX reading sees the
  % underscores.
  set(legend({'', ''}, 'location', 'south'), 'interpreter', 'none', 'orientation', 'horizontal', ...
      'string', {'exact window sums', 'k__rsum, every 3rd output'});
  title('k__rsum(Out, Signal, 31, 15, 1): centred sums of 31 noisy samples, cut at the ends', ...
        'interpreter', 'none');

  subplot(3, 1, 3);
  plot(t, running - direct, 'r');
  xlim([1 n]);
  title('k__rsum minus the exact window sums: the rounding error the recursion carries', ...
        'interpreter', 'none');
  xlabel('sample');

  print_readable(h, file, 900, 950);
  close(h);
end

% The medians of the benchmarks named PREFIX/ARGNAME:<value> (with
% /runs:0, random selectors, where the benchmark has that argument): the
% values, and the seconds per output, which is the time of one call over N
% (N = VALUE when ARGNAME is N), or the time per term times K (ARGNAME K).
function [arg, cost] = bench_series(benchmarks, prefix, argName)
  arg = [];
  cost = [];
  scale = struct('ns', 1e-9, 'us', 1e-6, 'ms', 1e-3, 's', 1);
  for b = 1:numel(benchmarks)
    m = benchmarks{b};
    if !isfield(m, 'aggregate_name') || !strcmp(m.aggregate_name, 'median')
      continue;
    end
    tok = regexp(m.run_name, ['^' prefix '/' argName ':(\d+)(/runs:\d+)?$'], 'tokens', 'once');
    if isempty(tok) || !(numel(tok) < 2 || isempty(tok{2}) || strcmp(tok{2}, '/runs:0'))
      continue;
    end
    value = str2double(tok{1});
    if strcmp(argName, 'N')
      perOutput = m.real_time * scale.(m.time_unit) / value;
    elseif isfield(m, 'per_output')
      perOutput = m.per_output;
    else
      perOutput = m.per_term * value;
    end
    arg(end + 1) = value;
    cost(end + 1) = perOutput;
  end
  if isempty(arg)
    error('figure: the benchmark result holds no medians of %s/%s:...', prefix, argName);
  end
  [arg, order] = sort(arg);
  cost = cost(order);
end

function draw_costs(json, file)
  data = jsondecode(fileread(json));
  benchmarks = data.benchmarks;
  if !iscell(benchmarks)
    benchmarks = num2cell(benchmarks);
  end
  h = figure('visible', 'off');
  axes('position', [0.08 0.16 0.38 0.72]);
  [nr, cr] = bench_series(benchmarks, 'BM_rsumScaleN', 'N');
  [nv, cv] = bench_series(benchmarks, 'BM_vfirScaleN', 'N');
  loglog(nr, cr * 1e9, 'ro-', nv, cv * 1e9, 'bs-');
  axis([5e2 4e7 0.3 3000]);
  set(legend({'', ''}, 'location', 'north'), 'interpreter', 'none', ...
      'string', {'k__rsum, Width 100', 'k__vfir, K = 32'});
  xlabel('N (outputs per call)');
  ylabel('ns per output');
  title('cost per output against N');
  axes('position', [0.58 0.16 0.38 0.72]);
  [wr, cwr] = bench_series(benchmarks, 'BM_rsumScaleWidth', 'width');
  [kv, ckv] = bench_series(benchmarks, 'BM_vfirScaleK', 'K');
  loglog(wr, cwr * 1e9, 'ro-', kv, ckv * 1e9, 'bs-');
  axis([0.5 2e5 0.3 3000]);
  set(legend({'', ''}, 'location', 'north'), 'interpreter', 'none', ...
      'string', {'k__rsum, against Width', 'k__vfir, against K (taps)'});
  xlabel('Width or K, N = 2^{20}');
  ylabel('ns per output');
  title('cost per output against Width or K');
  print_readable(h, file, 900, 450);
  close(h);
end

args = argv();
if numel(args) < 1
  error('usage: figure.m OUT.png [BENCH.json]');
end
warning('off', 'all');
graphics_toolkit gnuplot;
set(0, 'defaultfigurevisible', 'off');
draw_plugins(args{1});
printf('%s\n', args{1});
if numel(args) >= 2
  [folder, base, ext] = fileparts(args{1});
  costFile = fullfile(folder, [base '_cost' ext]);
  draw_costs(args{2}, costFile);
  printf('%s\n', costFile);
end
