function sums = windowSums (part, first, lo, hi, Width, Ahead)
% The running sums of outputs LO ... HI of a signal, by one call of k__rsum
% that starts afresh at LO: its window summed from +0 in ascending order,
% then each output the previous one plus the sample entering, minus the one
% leaving.  PART, a real double column, holds the samples FIRST, FIRST + 1,
% ... of the signal; FIRST is where the window of LO starts (1 if it is cut
% there), and PART reaches to the end of the window of HI or to the end of
% the signal.  Output LO must have a sample in its window.
%
% k__rsum cuts every window to its own first N rows and N samples, so PART
% is padded with +0 to as many samples as there are outputs, if it holds
% fewer: a +0 changes no sum (no running sum is -0, and s + 0 = s - 0 = s).
% Its rows past HI hold the sums of windows that run off PART's end; they
% are not returned.
  count = hi - lo + 1;
  held = numel (part);
  if held < count
    part = [part; zeros(count - held, 1)];
  end
  sums = zeros (max (count, held), 1);
  k__rsum (sums, part, Width, lo + Ahead - first, 1);
  if numel (sums) > count
    sums = sums(1:count);
  end
end
