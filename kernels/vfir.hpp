// Varying-filter FIR convolution, added in place.
#ifndef VFIR_HPP
#define VFIR_HPP

#include <cstdint>

#include "vfir_rules.hpp"

// Out[i] += sum over j = max(0, i+Shift-K+1) .. min(N-1, i+Shift), in
// ascending j, of Signal[j] * Bank(r, i+Shift-j), where r = Select[i] names a
// row (from 1) of the A-by-K column-major Bank, for i = 0 .. N-1 in order.
//
// Each term reads Select[i], Signal[j], Bank and Out[i] when it is formed and
// stores Out[i] before the next term, so Out may share storage with any
// input.  The caller guarantees: N, A, K >= 0 with A*K < 2^31; when N >= 1
// and K >= 1, Signal and Select hold N elements and Out holds N; on entry
// every Select[i] names a row (kernels::namesRow).  Any Shift is allowed:
// terms whose signal index falls outside 0 .. N-1 are absent.
VfirStatus vfirAccumulate(double* Out, std::int32_t N, const double* Signal, const double* Bank,
                          std::int32_t A, std::int32_t K, const double* Select, std::int32_t Shift);

// Whether each of Select[0 .. N-1] names a row of an A-row Bank
// (kernels::namesRow): the check a caller makes before vfirAccumulate, so
// that a call with a bad selector changes no output.  Reads Select[0 .. N-1]
// only; N >= 0.
bool vfirSelectorsNameRows(const double* Select, std::int32_t N, std::int32_t A);

#endif
