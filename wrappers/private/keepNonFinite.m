function sums = keepNonFinite (sums, part, first, lo, hi, Width, Ahead)
% SUMS, the running sums of outputs LO ... HI over PART (as WINDOWSUMS
% takes it) with its NaN and infinite samples taken as +0, with each output
% whose window holds such a sample set to the exact window sum's value:
% NaN for a NaN or both infinities, else the infinity it holds.
%
% Two counts per window, exact (sums of 0 and 1 below 2^53, whatever the
% order): UPS of the samples that are +Inf or NaN, DOWNS of those that are
% -Inf or NaN.  Both are non-zero exactly where the result is NaN; only
% UPS where it is +Inf, only DOWNS where it is -Inf.  COUNT * REALMAX * 2 is
% +Inf for a count of 1 or more (where INF * COUNT would make NaN of 0), so
% their difference is the value of every output that holds either.
  bad = find (~isfinite (part));
  if isempty (bad)
    return;
  end
  values = part(bad);
  up = zeros (size (part));
  up(bad(values ~= -Inf)) = 1;
  down = zeros (size (part));
  down(bad(values ~= Inf)) = 1;
  ups = windowSums (up, first, lo, hi, Width, Ahead);
  downs = windowSums (down, first, lo, hi, Width, Ahead);
  hit = find (ups + downs);
  values = ups(hit) * realmax * 2 - downs(hit) * realmax * 2;
  values(isnan (values)) = NaN;  % the host's own NaN, not the processor's Inf - Inf
  sums(hit) = values;
end
