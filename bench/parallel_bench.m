% Many signals at once: 64 tasks, each filtering a 2^18-sample signal with
% k__vfir (K = 64) and summing windows of the result with k__rsum
% (tests/octave/filter_task.m), in a plain loop and on Octave's parallel
% workers (parcellfun, package "parallel"), each worker a process with its
% own copy of the plug-ins.
%
%   octave-cli --path dist/octave --path tests/octave bench/parallel_bench.m
%
% "own data": each task makes its signal and returns two numbers.
% "data through pipes": the signals are made first and passed to the tasks,
% and both full results come back, 2 MB each way per array.
% Each time is the faster of two runs (tic/toc).
pkg load parallel
tasks = 64;
n = 2^18;
taps = 64;
seeds = num2cell(1:tasks);
addpath(fileparts(mfilename('fullpath')));  % filter_summary.m
summary = @(seed) filter_summary(seed, n, taps);

function t = faster_of_two(f)
  t = inf;
  for r = 1:2
    tic; f(); t = min(t, toc);
  end
end

printf('%d tasks, N = %d, K = %d; %d processors, load %s\n', tasks, n, taps, nproc, ...
       fileread('/proc/loadavg')(1:14));
loop = faster_of_two(@() cellfun(summary, seeds, 'UniformOutput', false));
printf('  loop, own data                    %6.2f s\n', loop);
for workers = [2 4 8]
  t = faster_of_two(@() parcellfun(workers, summary, seeds, 'UniformOutput', false, ...
                                   'VerboseLevel', 0));
  printf('  %d workers, own data               %6.2f s   %.2fx the loop\n', workers, t, loop / t);
end

signals = cellfun(@(seed) randn(1, n), seeds, 'UniformOutput', false);
through = @(seed, signal) filter_task(seed, n, taps, signal);
loop = faster_of_two(@() cellfun(through, seeds, signals, 'UniformOutput', false));
printf('  loop, data through pipes          %6.2f s\n', loop);
for workers = [2 4 8]
  t = faster_of_two(@() parcellfun(workers, through, seeds, signals, 'UniformOutput', false, ...
                                   'VerboseLevel', 0));
  printf('  %d workers, data through pipes     %6.2f s   %.2fx the loop\n', workers, t, loop / t);
end
