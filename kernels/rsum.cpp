// The plain recursion: every previous output is read back from Out as it
// was stored.  The phases and the order of operations are in rsum_phases.hpp.
#include "rsum.hpp"

#include "platform.hpp"
#include "rsum_paths.hpp"
#include "rsum_phases.hpp"

namespace {

// The previous output read back from Out, in the platform's working type:
// on x87 the store into Out is what rounds an output to double.
struct StoredCarry {
    double* out;
    platform::Working previous(kernels::Index i) const
    {
        return platform::Working(platform::readBack(&out[i - 1]));
    }
    void store(kernels::Index i, double value) const { out[i] = value; }
};

}  // namespace

void rsumWindowSumsPlain(double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                         std::int32_t Ahead)
{
    StoredCarry carry{Out};
    kernels::rsumWalkPhases(carry, N, Signal, Width, Ahead);
}

// The platform's choice decides which path runs (paths.hpp in its folder):
// the previous output stays in a register where Out and Signal do not
// overlap, except on 32-bit Windows, which always runs the recursion above.
void rsumWindowSums(double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                    std::int32_t Ahead)
{
    rsumWindowSumsOnChosenPath(Out, N, Signal, Width, Ahead);
}
