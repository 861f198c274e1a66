// Ordinary calls of vfirAccumulate, storage apart, for the tests of the path
// they take (VfirPathChoice in fast_kernel_tests.cpp on the kernels; the
// Mach-O host on the macOS builds' kernels, through vfir_path_probe): the
// shapes of the calls, whose sizes decide the choice.  Plain C++, so that
// the hosts that know no kernel header can run it.
#ifndef ORDINARY_VFIR_CALLS_HPP
#define ORDINARY_VFIR_CALLS_HPP

#include <cstdint>

namespace ordinary_vfir_calls {

struct Shape {
    std::int32_t n, rows, taps, shift;
    // Body terms (outputs with all K terms, times K) of 2^17 or more: far
    // above the size from which a platform asks its processor (x86-64 asks
    // from 24,576 on); else below 2^12, too few to ask on any.
    bool asks;
};

inline constexpr Shape shapes[] = {
    // N     A   K    S   asks
    {32768, 1, 32, 31, true},
    {32768, 2, 32, 0, true},
    {20000, 4, 64, 70, true},
    {16384, 9, 16, -3, true},
    {64, 4, 4, 2, false},
    {300, 2, 8, 7, false},
};

}  // namespace ordinary_vfir_calls

#endif
