// The sse2 path of vfirAccumulate (x86-64): the shared vector blocks and
// body (../../vector_blocks.hpp) in two-lane SSE2 vectors, one output per
// lane, walked through the outputs by vfir_blocks.hpp, which says what
// every path keeps of the plain loop's arithmetic.  SSE2 rounds every
// operation of every lane to double, no instruction here fuses a multiply
// with an add, and the target's product and addToSum fix the order of the
// operands, so even a NaN result has the plain loop's bits.  SSE2 is part
// of x86-64: this code runs on every x86-64 processor.
#include <immintrin.h>

#include <cstdint>

#include "platform.hpp"
#include "sse2_ops.hpp"
#include "vector_blocks.hpp"
#include "vector_bodies.hpp"
#include "vfir_blocks.hpp"

bool vfir_x86_64::sse2Body(const VfirCall& c, std::int64_t& i, std::int64_t end)
{
    return vfir_blocks::vectorBody<sse2::Ops>(c, i, end);
}

bool vfir_x86_64::sse2SelectorsNameRows(const double* Select, std::int32_t N, std::int32_t A)
{
    return vfir_blocks::selectorsNameRows<sse2::Ops>(Select, N, A);
}
