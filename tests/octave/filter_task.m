function [filtered, sums] = filter_task(seed, n, taps, signal)
% One task of the parallel test and benchmark (tests/octave/test_parallel.m,
% bench/parallel_bench.m), in a file of its own so that every worker finds
% it: filters a signal with k__vfir, a bank of four TAPS-tap filters whose
% row changes every 1000 outputs, then sums windows of 101 samples of the
% result with k__rsum.  The signal is SIGNAL when given, else N samples that
% the task makes itself from SEED.
  if nargin < 4
    randn('state', seed);
    signal = randn(1, n);
  end
  n = numel(signal);
  randn('state', seed + 1);
  bank = randn(4, taps) / taps;
  select = 1 + mod(floor((0:n - 1) / 1000), 4);
  filtered = zeros(1, n);
  k__vfir(filtered, signal, bank, select, floor((taps - 1) / 2));
  sums = zeros(n, 1);
  k__rsum(sums, filtered(:), 101, 50, 1);
end
