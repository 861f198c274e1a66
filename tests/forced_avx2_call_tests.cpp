// A forced call of the avx2 path on the processor, or qemu-x86_64's processor
// model, this runs on.  processor_models.cmake sets PROCESSOR_TRAPS_AVX2=1
// for the models that lack AVX altogether, where qemu refuses every VEX
// instruction: there the call must die of an illegal instruction, which is
// what makes the plug-ins' calls completing on those models show that they
// ran no AVX2 code.  Models with AVX but not AVX2 (SandyBridge) prove no
// such thing: qemu 7.2 runs the AVX instructions that the avx2 path's
// one-row blocks compile to and traps only at the instructions AVX2 added,
// which the other blocks use, so the call below completes there;
// on those models only the decision tests count.  Where the processor has
// AVX2, the call completes with the plain loop's bits.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cpu_features.hpp"
#include "random_doubles.hpp"
#include "vfir_paths.hpp"

namespace {

// Runs on one row: of all the avx2 path's blocks, those closest to plain
// AVX, so a model that traps this call traps any of them.
struct OneRowCall {
    static constexpr std::int32_t n = 4096, taps = 32, shift = 31;
    std::vector<double> out, signal, bank, select;
    OneRowCall() : out(n), signal(n), bank(taps), select(n, 1.0)
    {
        std::mt19937_64 rng(55);
        for (std::vector<double>* v : {&out, &signal, &bank})
            for (double& x : *v)
                x = kernel_test::standardNormal(rng);
    }
    std::optional<VfirStatus> run(VfirPath path, std::vector<double>& result) const
    {
        result = out;
        return vfirAccumulateOnPath(path, result.data(), n, signal.data(), bank.data(), 1, taps,
                                    select.data(), shift);
    }
};

// The forced call, in a process that dumps no core file if it dies (qemu
// passes the limit on to its own dump), so that the folder it runs in
// keeps nothing of it.
void runLeavingNoCore(const OneRowCall& call)
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::vector<double> result;
    call.run(VfirPath::avx2, result);
}

bool modelTrapsAvx2()
{
    const char* const traps = std::getenv("PROCESSOR_TRAPS_AVX2");
    return traps && std::string(traps) == "1";
}

TEST(ForcedAvx2Call, IsAnIllegalInstructionOnModelsWithoutAvx)
{
    const OneRowCall call;
    std::vector<double> got, want;
    if (modelTrapsAvx2()) {
        ASSERT_FALSE(platform::cpuHasAvx2());
        EXPECT_EXIT(runLeavingNoCore(call), ::testing::KilledBySignal(SIGILL), "");
        return;
    }
    if (!platform::cpuHasAvx2())
        GTEST_SKIP() << "no AVX2 here, and no model said to trap its code";
    ASSERT_EQ(call.run(VfirPath::avx2, got), VfirStatus::complete);
    ASSERT_EQ(call.run(VfirPath::plain, want), VfirStatus::complete);
    EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(double)), 0);
}

}  // namespace
