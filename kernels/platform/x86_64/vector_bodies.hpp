// The entries of the two x86-64 vector sources, which vfir_fast.cpp chooses
// between: vfir_sse2.cpp (SSE2, part of x86-64 itself) and vfir_avx2.cpp
// (compiled for AVX2 as a whole).  Only the functions declared here leave
// vfir_avx2.cpp, and nothing may call them before the processor check
// (platform::cpuHasAvx2) has said yes: any instruction of that object may
// be an AVX2 one.  So this header declares functions and plain types only.
#ifndef VECTOR_BODIES_HPP
#define VECTOR_BODIES_HPP

#include <cstdint>

#include "vfir_call.hpp"

namespace vfir_x86_64 {

// The sse2 and avx2 paths' bodies, outputs i .. end-1, advancing i past
// each block done; false, with i at the failing block, on a bad selector.
bool sse2Body(const VfirCall& c, std::int64_t& i, std::int64_t end);
bool avx2Body(const VfirCall& c, std::int64_t& i, std::int64_t end);

// vfirSelectorsNameRows in SSE2 lanes, eight selectors to a branch.
bool sse2SelectorsNameRows(const double* Select, std::int32_t N, std::int32_t A);

// The kinds of block the avx2 path's body tells apart, in the order it
// tries them.
enum class Avx2Block {
    stops,          // a selector names no row
    oneRow,         // every selector holds one value
    runChanges,     // a run on one row, then a run on another, within the block
    twoRows,        // two values in any order
    bankColumn,     // A from 2 to 4: each lane's tap picked from Bank's column
    columnAndRows,  // A from 5 to 8: half the vectors pick from the column, half load
    eachRow,        // each lane's tap loaded from its own row
};

#ifdef KERNELS_TEST_BUILD
// For the tests and the benchmark only, never in a deliverable:

// One block of the avx2Loads path (sixteen outputs from i, on one row or
// each lane's tap loaded from its own row); false on a bad selector.
bool avx2LoadsBlock(const VfirCall& c, std::int64_t i);

// The kind the avx2 body gives the block at body output i (the body ending
// at end), and how many outputs it spans (16 or 32).
Avx2Block avx2BlockAt(const VfirCall& c, std::int64_t i, std::int64_t end, int* outputs);

// The four-lane selector rules (avx2_ops.hpp) of select[0 .. 3]: each
// lane's mask of namesRow and its rowBase.
void avx2SelectorLanes(const double* select, std::int32_t A, std::uint64_t* named,
                       std::int64_t* bases);
#endif

}  // namespace vfir_x86_64

#endif
