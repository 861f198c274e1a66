// The textbook loop the benchmark measures the kernel against.
#ifndef TEXTBOOK_VFIR_HPP
#define TEXTBOOK_VFIR_HPP

// Out[i] += Signal[j] * Bank(Select[i], i+Shift-j) over the taps, for
// whole-numbered selectors naming rows of the A-by-K column-major Bank,
// 0 <= Shift <= K-1 and N >= K-1: what vfirAccumulate computes then.
void vfirTextbook(double* Out, int N, const double* Signal, const double* Bank, int A, int K,
                  const double* Select, int Shift);

#endif
