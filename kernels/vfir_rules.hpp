// The selector rule of vfirAccumulate and the ways a call can end: the
// part of vfir.hpp that its paths share, declaring no function defined
// elsewhere (so that a source compiled for another instruction set can
// include it inside a namespace of its own: x86_64/vfir_avx2.cpp).
#ifndef VFIR_RULES_HPP
#define VFIR_RULES_HPP

#include <cstdint>

namespace kernels {

// Whether `select` names a row (from 1) of a Bank with `rows` rows:
// 1 <= select <= rows, so NaN names none.  The gateway's check and every
// path of the kernel use this one test.
inline bool namesRow(double select, std::int32_t rows)
{
    return select >= 1.0 && select <= rows;
}

}  // namespace kernels

enum class VfirStatus {
    complete,
    // A selector re-read during the call (Out shares storage with Select)
    // no longer named a row of Bank; the outputs before it are complete and
    // the terms already added to the current output stay.
    selectorOutOfRange,
};

#endif
