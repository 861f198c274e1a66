// The checks both gateways share.  Each reads like the rule it enforces and
// asks the host only what that rule needs; none of them reports anything, so
// the gateway that calls it owns the message.
#ifndef GATEWAY_HPP
#define GATEWAY_HPP

#include <cstddef>
#include <cstdint>

#include "int32_range.hpp"
#include "mexapi.h"
#include "platform.hpp"
#include "storage_overlap.hpp"

namespace gateway {


inline bool isRealFullDouble(const mxArray* array)
{
    return mxIsDouble(array) && !mxIsComplex(array) && !mxIsSparse(array);
}

// A count the kernels can index: below 2^31.  On 32-bit hosts every size_t
// below 2^31 qualifies as well.
inline bool fitsKernel(std::size_t count)
{
    return count <= std::size_t{INT32_MAX};
}

// A scalar that is finite and whose truncation toward zero is a 32-bit
// signed integer: the kernels' own rule, on the double itself, so every
// build refuses exactly the same values.
using kernels::truncatesIntoInt32;

// Whether the first `count` doubles at a and at b overlap in memory, by the
// rule the kernels use to choose a path.  The caller has checked that count
// fits the kernels.
inline bool firstElementsOverlap(const double* a, const double* b, std::size_t count)
{
    const auto last = static_cast<kernels::Index>(count) - 1;
    return kernels::overlap(kernels::elements(a, 0, last), kernels::elements(b, 0, last));
}

// The host's error call does not return; the gateway returns right after it
// all the same, so nothing runs past a refusal even on a host that did.
inline void refuse(const char* message)
{
    mexErrMsgTxt(message);
}

}  // namespace gateway

#endif
