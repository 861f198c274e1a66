function outputs = restartLength (Width)
% The outputs between two fresh starts of the running sum of RUNSUM and
% RUNSUMSTREAM: output k*OUTPUTS + 1 (k = 0, 1, ...) is summed afresh from
% its window, each later output of its stretch follows by the recursion.
% At least four windows, so that the fresh sums cost at most a quarter of
% the samples, and 2^16, so that a stretch of outputs and of samples stays
% in the cache for small windows.
  outputs = max (2^16, 4 * Width);
end
