// One call of vfirAccumulate as its register and vector paths see it.  A
// plain struct and nothing else, so that a source compiled for another
// instruction set (x86_64/vfir_avx2.cpp) can share it with the others
// without sharing any function.
#ifndef VFIR_CALL_HPP
#define VFIR_CALL_HPP

#include <cstdint>

struct VfirCall {
    double* out;
    std::int64_t n;
    const double* signal;
    const double* bank;
    std::int32_t rows;  // A
    std::int32_t taps;  // K
    const double* select;
    std::int64_t shift;
};

#endif
