// The paths of vfirAccumulate on x86-64 (paths.hpp) and the choice among
// them: the plain loop where Out shares storage with what the call reads,
// else the SSE2 path (vfir_sse2.cpp), or the AVX2 path (vfir_avx2.cpp,
// compiled for AVX2) where the call is large enough to repay asking the
// processor and the answer is yes.  Nothing of vfir_avx2.cpp runs before
// that answer.  The registers path, the cut stretches and the outputs
// after the last vector block run here, in SSE2 like the rest of x86-64.
#include <cstdint>

#include "cpu_features.hpp"
#include "platform.hpp"
#include "vector_bodies.hpp"
#include "vfir_blocks.hpp"
#include "vfir_paths.hpp"

namespace {

using namespace vfir_blocks;

// Asking the processor whether it has AVX2 costs three cpuid instructions,
// which a hypervisor may trap: about 1 to 1.3 us each on the machine measured
// (bench/RESULTS.md), as much as several thousand terms.  Below this many
// body terms the call runs the SSE2 path without asking; from it on, the
// AVX2 path where there is one.  The threshold is where, at K = 32, the
// AVX2 path with the check catches up with the SSE2 path for runs on one
// row (about 24,000 terms; with random rows about 32,000), which keeps the
// public entry's worst ratio to the faster path near its least.
constexpr Index avx2MinimumTerms = Index{3} << 13;

// The widest vector path worth asking for, for a call whose body has the
// given number of outputs with all K terms.
VfirPath widestVectorPath(Index bodyOutputs, std::int32_t taps)
{
    if (bodyOutputs * taps < avx2MinimumTerms)
        return VfirPath::sse2;
    return platform::cpuHasAvx2() ? VfirPath::avx2 : VfirPath::sse2;
}

}  // namespace

VfirPath vfirPathFor(const double* Out, std::int32_t N, const double* Signal, const double* Bank,
                     std::int32_t A, std::int32_t K, const double* Select, std::int32_t Shift)
{
    if (outOverlapsInputsRead(Out, N, Signal, Bank, A, K, Select, Shift))
        return VfirPath::plain;
    const BodyRange body = bodyRange(N, K, Shift);
    return widestVectorPath(body.end - body.begin, K);
}

std::optional<VfirStatus> vfirAccumulateOnPath(VfirPath path, double* Out, std::int32_t N,
                                               const double* Signal, const double* Bank,
                                               std::int32_t A, std::int32_t K,
                                               const double* Select, std::int32_t Shift)
{
    const Call c{Out, N, Signal, Bank, A, K, Select, Shift};
    switch (path) {
    case VfirPath::plain:
        return vfirAccumulatePlain(Out, N, Signal, Bank, A, K, Select, Shift);
    case VfirPath::registers:
        return accumulate(c, registersBlock, registersBlockSize);
    case VfirPath::sse2:
        return accumulateWith(c, [&](Index& i, Index end) {
            return vfir_x86_64::sse2Body(c, i, end);
        });
#ifdef KERNELS_TEST_BUILD
    case VfirPath::avx2Loads:
        return accumulate(c, vfir_x86_64::avx2LoadsBlock, 16);
#endif
    case VfirPath::avx2:
        return accumulateWith(c, [&](Index& i, Index end) {
            return vfir_x86_64::avx2Body(c, i, end);
        });
    }
    return std::nullopt;
}

bool vfirSelectorsNameRowsFast(const double* Select, std::int32_t N, std::int32_t A)
{
    return vfir_x86_64::sse2SelectorsNameRows(Select, N, A);
}
