function s = filter_summary(seed, n, taps)
% A task of bench/parallel_bench.m that returns only two numbers: the sums
% of both results of filter_task (tests/octave/filter_task.m).  Workers
% find functions only in files of their own.
  [filtered, sums] = filter_task(seed, n, taps);
  s = [sum(filtered) sum(sums)];
end
