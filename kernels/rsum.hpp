// Running window sums by the add-entering, subtract-leaving recursion.
#ifndef RSUM_HPP
#define RSUM_HPP

#include <cstdint>

// Overwrites Out[0 .. N-1] with the sums of Signal over the window
// [i+Ahead-Width+1, i+Ahead] cut to [0, N-1]: Out[0] is summed in ascending
// order from +0.0, and every later output is the previous one plus the
// sample entering its window, minus the sample leaving it (each only when it
// lies in 0 .. N-1).  Out's old contents are never read.
//
// The caller guarantees N >= 0, Width >= 1, Signal holding N samples and Out
// not overlapping Signal.  Any Ahead is allowed.
void rsumWindowSums(double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                    std::int32_t Ahead);

#endif
