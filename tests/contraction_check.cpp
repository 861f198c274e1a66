// The kernels as built round every product before adding it: a compiler
// allowed to contract s + x*b into one fused multiply-add (the default of
// GCC and clang for ARM64) gives -0.03 + 0.3*0.1 = 1.67e-18 instead of the
// 0 that the product rounded to double and then added gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vfir.hpp"
#include "vfir_paths.hpp"

namespace {

// N outputs that start at -0.03, each with one term 0.3 * 0.1 (K = 1): the
// body of every path, in blocks where a path has them.
const std::int32_t n = 37;

// entry(out, signal, bank, select) runs one kernel entry on them.
template <typename Entry>
std::vector<double> productAddedToEachOutput(Entry entry)
{
    std::vector<double> out(n, -0.03);
    const std::vector<double> signal(n, 0.3), select(n, 1.0);
    const double bank = 0.1;
    EXPECT_EQ(entry(out.data(), signal.data(), &bank, select.data()), VfirStatus::complete);
    return out;
}

TEST(Contraction, EveryProductIsRoundedBeforeItIsAdded)
{
    const std::vector<double> zeros(n, 0.0);
    for (const VfirPathEntry& path : vfirPaths)
        if (vfirPathRuns(path.path))
            EXPECT_EQ(productAddedToEachOutput([&path](double* out, const double* signal,
                                                       const double* bank, const double* select) {
                          return vfirAccumulateOnPath(path.path, out, n, signal, bank, 1, 1,
                                                      select, 0)
                              .value_or(VfirStatus::selectorOutOfRange);
                      }),
                      zeros)
                << "path " << path.name;
    EXPECT_EQ(productAddedToEachOutput([](double* out, const double* signal, const double* bank,
                                          const double* select) {
                  return vfirAccumulate(out, n, signal, bank, 1, 1, select, 0);
              }),
              zeros)
        << "public entry";
}

}  // namespace
