// What the kernel benchmark measures each path against beside the textbook
// loop: the ceiling of its block loop on this processor.  A ceiling runs the
// vector paths' block loop on the same data with the same loads, products
// and sums (ceiling_blocks.hpp), compiled with the options of the path's
// own object, and leaves out everything else a call does: selectors (no
// check, no conversion, no choice of block), the cut stretches and the
// outputs after the last whole block, and Out's values (sums start from
// zero; one store per output).  For random selectors each lane's tap is one
// scalar load per term on top.
//
// Each takes a call as vfirAccumulate does (whole-numbered selectors that
// name rows, Out apart from the inputs), overwrites Out's body outputs in
// whole blocks, and returns the number of terms it did.  The AVX2 ones run
// only where platform::cpuHasAvx2 says yes.
#ifndef CEILINGS_HPP
#define CEILINGS_HPP

#include <cstdint>

#include "vfir_call.hpp"

namespace ceilings {

// The loop shapes measured: a block of `vectors` vectors of `lanes` doubles.
enum class Shape {
    scalarOneRow,   // 1 lane, 4 outputs: the registers path's blocks
    scalarEachRow,  // 1 lane, 4 outputs, each output's tap loaded
    sse2OneRow,    // 2 lanes, 4 vectors: the sse2 path's blocks of eight
    sse2EachRow,   // 2 lanes, 4 vectors, each lane's tap loaded
    avx2OneRow,    // 4 lanes, 8 vectors: the avx2 path's blocks of 32 on one row
    avx2EachRow8,  // 4 lanes, 2 vectors, each lane's tap loaded
    avx2EachRow16  // 4 lanes, 4 vectors, each lane's tap loaded
};

std::int64_t sse2Ceiling(Shape shape, const VfirCall& c);
std::int64_t avx2Ceiling(Shape shape, const VfirCall& c);

}  // namespace ceilings

#endif
