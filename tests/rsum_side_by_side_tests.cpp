// Running sums side by side against their plain forms, bit for bit:
// kernels::rsumFullWindowsSideBySide against one rsumWindowSums call per
// chain, and the Python layer's runsum (python/src/runsum_layer.cpp), whose
// blocks with whole windows run side by side, against
// runsumOneCallPerBlock, one kernel call per restart block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "random_doubles.hpp"
#include "rsum.hpp"
#include "rsum_side_by_side.hpp"
#include "runsum_layer.hpp"

namespace {

using kernel_test::randomValues;
using Index = std::int64_t;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
// The guard is finite because EXPECT_EQ compares with ==, and a NaN guard would never equal
// itself.
const double guard = -12345.678;

// Comparing bytes tells +0.0 from -0.0 and lets a NaN match a NaN of the same bits, where == would
// do the opposite in both cases. The count is in doubles.
bool sameBits(const double* a, const double* b, Index count)
{
    return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(double)) == 0;
}

// Samples where the recursion's order shows: random magnitudes and signed
// zeros, huge samples that swallow small ones and overflow, and, where
// asked, NaN and infinities (which the kernel carries on as it does).
std::vector<double> awkwardSignal(std::mt19937_64& rng, Index count, bool nonFinite)
{
    std::vector<double> x = randomValues(rng, static_cast<std::size_t>(count));
    // The distribution needs its upper bound at or above its lower one, so a count of 0 gets the
    // range 0 .. 0, and the loop below then draws nothing.
    std::uniform_int_distribution<Index> at(0, count > 0 ? count - 1 : 0);
    // The finite values must stay first, because the modulus below takes the first six when
    // nonFinite is false. Even those can give infinity: two samples of 1.7e308 in one window sum
    // past the largest double.
    const double specials[] = {1e300, -1e300, 1.7e308, 1.7e308, 1e16, -0.0, nan, inf, -inf};
    // Positions may repeat, and the later value wins. With one sample, k = 11 decides: index 11 %
    // 6 = 5 leaves -0.0, and 11 % 9 = 2 leaves 1.7e308.
    for (int k = 0; count > 0 && k < 12; ++k) {
        const double value = specials[k % (nonFinite ? 9 : 6)];
        x[static_cast<std::size_t>(at(rng))] = value;
    }
    return x;
}

template <std::size_t Chains>
void sideBySideAgainstOneCallEach(Index outputs, Index width, bool nonFinite, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    // Just enough samples for every output to have a whole window: 100 outputs of width 31 need
    // 130 samples, and the last window is 99 .. 129.
    const Index length = outputs + width - 1;
    std::vector<std::vector<double>> signals, outs, expected;
    double* out[Chains];
    const double* signal[Chains];
    for (std::size_t c = 0; c < Chains; ++c) {
        signals.push_back(awkwardSignal(rng, length, nonFinite));
        outs.emplace_back(static_cast<std::size_t>(outputs + 1), guard);
        expected.emplace_back(static_cast<std::size_t>(length));
        // An ahead of width - 1 makes output i the sum of samples i .. i + width - 1. The kernel
        // writes one output per sample, so expected holds length values; those from index outputs
        // on have cut windows and are not compared.
        rsumWindowSums(expected[c].data(), static_cast<std::int32_t>(length), signals[c].data(),
                       static_cast<std::int32_t>(width), static_cast<std::int32_t>(width - 1));
    }
    for (std::size_t c = 0; c < Chains; ++c) {
        out[c] = outs[c].data();
        signal[c] = signals[c].data();
    }
    kernels::rsumFullWindowsSideBySide(out, signal, outputs, width);
    for (std::size_t c = 0; c < Chains; ++c) {
        EXPECT_TRUE(sameBits(outs[c].data(), expected[c].data(), outputs))
            << Chains << " chains, chain " << c << ", " << outputs << " outputs, width " << width;
        EXPECT_EQ(outs[c][static_cast<std::size_t>(outputs)], guard) << "written past the outputs";
    }
}

TEST(RsumSideBySide, EachChainIsItsOwnKernelCall)
{
    // Where this constant is false the file does not compile, so the bitwise comparison below is
    // never built without it.
    static_assert(kernels::rsumSideBySideExact, "the x86-64 build carries sums in registers");
    struct Case {
        Index outputs, width;
    };
    // Width 1 still adds and subtracts at each step, so rounding shows there too. In {33, 64} the
    // width exceeds the outputs, so all windows share samples.
    const Case cases[] = {{1, 1}, {1, 5}, {2, 1}, {7, 2}, {100, 31}, {100, 1}, {33, 64},
                          {1000, 999}, {4096, 3}, {70000, 31}};
    std::uint64_t seed = 1;
    for (const Case& c : cases)
        for (bool nonFinite : {false, true}) {
            // The chain count is a template argument, so each count needs its own call. The seed
            // rises before each call, which gives every run different, repeatable signals.
            sideBySideAgainstOneCallEach<1>(c.outputs, c.width, nonFinite, ++seed);
            sideBySideAgainstOneCallEach<2>(c.outputs, c.width, nonFinite, ++seed);
            sideBySideAgainstOneCallEach<3>(c.outputs, c.width, nonFinite, ++seed);
            sideBySideAgainstOneCallEach<4>(c.outputs, c.width, nonFinite, ++seed);
            sideBySideAgainstOneCallEach<8>(c.outputs, c.width, nonFinite, ++seed);
        }
}

// layer::runsum against one kernel call per block, guard values around y,
// and around x huge samples that would change any sum that read them.
void layerAgainstOneCallPerBlock(Index n, std::int32_t width, std::int32_t ahead,
                                 const std::vector<double>& x, const std::string& what)
{
    // Both calls use this buffer in turn, so the second one starts with whatever the first left in
    // it.
    std::vector<double> scratch(static_cast<std::size_t>(layer::runsumScratch(n, width)));
    std::vector<double> expected(static_cast<std::size_t>(n) + 2, guard);
    std::vector<double> actual(static_cast<std::size_t>(n) + 2, guard);
    std::vector<double> guarded(static_cast<std::size_t>(n) + 2, 1e200);
    // x must hold exactly n samples: they fill guarded[1] .. guarded[n], leaving one huge sample
    // at each end.
    std::copy(x.begin(), x.end(), guarded.begin() + 1);
    layer::runsumOneCallPerBlock(expected.data() + 1, guarded.data() + 1, n, width, ahead,
                                 scratch.data());
    layer::runsum(actual.data() + 1, guarded.data() + 1, n, width, ahead, scratch.data());
    // The comparison starts at the guard before y and covers n + 2 values, so a write just outside
    // y fails as well. A failed ASSERT leaves only this helper, and the caller goes on to its next
    // case.
    ASSERT_TRUE(sameBits(actual.data(), expected.data(), n + 2))
        << what << ": n " << n << ", width " << width << ", ahead " << ahead;
}

TEST(RunsumLayerSideBySide, SameBitsAsOneKernelCallPerBlock)
{
    const Index b = Index{1} << 16;
    struct Case {
        Index n;
        std::int32_t width, ahead;
        const char* what;
    };
    const Case cases[] = {
        {3 * b, 31, 0, "fewer whole blocks than chains"},
        {2 * b + 5, 31, 15, "two blocks and a few outputs"},
        {9 * b, 31, 0, "whole groups, the first block cut at the start"},
        {11 * b + 123, 31, 15, "a partial last block"},
        {4 * b + 123, 31, 0, "a partial last block after four whole ones"},
        {2 * b + 5, 31, -3, "a partial last block after two whole ones"},
        {13 * b - 1, 7, 6, "the last block one output short"},
        {10 * b, 31, 30, "windows ending width-1 on"},
        {9 * b, 31, 29, "the first window cut by one sample"},
        {9 * b, 31, 1, "the last window cut by one sample"},
        {10 * b, 31, 40, "windows ending beyond width on"},
        {10 * b, 31, -20, "windows ending before their output"},
        {10 * b, 5, -70000, "the first block's windows before the signal"},
        {10 * b, 5, 70000, "the last block's windows past the signal"},
        {10 * b, 2, 0, "width 2"},
        {12 * 65536 + 17, 16384, 8000, "width at a quarter of the block"},
        {9 * 65540 + 3, 16385, 16384, "blocks of 4 * width outputs"},
        {5 * 80000 + 1, 20000, 19999, "a width near the block"},
        {8 * b, 60000, 0, "a width near the block, cut at the start"},
        {700000, 2147483647, 0, "one block holding every output"},
        {700000, 31, -2147483647 - 1, "every window before the signal"},
        {700000, 31, 2147483647, "every window past the signal"},
    };
    // One generator serves all the cases, so adding or moving a row changes the signals of the
    // rows after it.
    std::mt19937_64 rng(7);
    for (const Case& c : cases)
        for (bool nonFinite : {false, true}) {
            const std::vector<double> x = awkwardSignal(rng, c.n, nonFinite);
            layerAgainstOneCallPerBlock(c.n, c.width, c.ahead, x, c.what);
        }
}

// Whole runs of finite blocks between blocks that hold NaN, infinities or an
// overflowing window: each block keeps its own non-finite outputs and
// recovers at its end.
TEST(RunsumLayerSideBySide, NonFiniteBlocksAmongWholeOnes)
{
    const Index b = Index{1} << 16;
    const Index n = 14 * b + 999;
    std::mt19937_64 rng(8);
    std::vector<double> x = randomValues(rng, static_cast<std::size_t>(n));
    // The infinities at 3 * b - 1 and 3 * b + 2 lie three samples apart on either side of a
    // multiple of b, so a window of 31 can hold both and become NaN. The two 1.7e308 samples
    // overflow together, and subtracting them later leaves the sum infinite until a restart.
    const struct {
        Index at;
        double value;
    } marks[] = {{b + 10, nan},          {3 * b - 1, inf},      {3 * b + 2, -inf},
                 {5 * b + 300, 1.7e308}, {5 * b + 301, 1.7e308}, {7 * b, 1e300},
                 {9 * b + 7, -0.0},      {10 * b - 3, -inf},    {13 * b + 5, nan}};
    for (const auto& mark : marks)
        x[static_cast<std::size_t>(mark.at)] = mark.value;
    // A marked sample reaches outputs at - ahead .. at - ahead + 30. The mark at 3 * b - 1 thus
    // touches 3 * b - 1 .. 3 * b + 29 with ahead 0, but only outputs below 3 * b with ahead 30.
    for (std::int32_t ahead : {0, 15, 30, -5})
        layerAgainstOneCallPerBlock(n, 31, ahead, x, "marked blocks");
}

}  // namespace
