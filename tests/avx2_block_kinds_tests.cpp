// The kind of block the avx2 body gives each pattern of selectors, asked of
// its classifier as the AVX2 source compiles it, and the path's result on
// that pattern against the plain loop, bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "random_doubles.hpp"
#include "vector_bodies.hpp"
#include "vfir_blocks.hpp"
#include "vfir_paths.hpp"

namespace {

using vfir_x86_64::Avx2Block;

// Turns a kind into text so that a failed comparison prints names instead of raw enum values.
const char* kindName(Avx2Block kind)
{
    switch (kind) {
    case Avx2Block::stops: return "stops";
    case Avx2Block::oneRow: return "oneRow";
    case Avx2Block::runChanges: return "runChanges";
    case Avx2Block::twoRows: return "twoRows";
    case Avx2Block::bankColumn: return "bankColumn";
    case Avx2Block::columnAndRows: return "columnAndRows";
    case Avx2Block::eachRow: return "eachRow";
    }
    // Reached only by a value that matches none of the enumerators above.
    return "?";
}

struct Pattern {
    const char* name;
    std::int32_t rows;                 // A
    std::int32_t count;                // selectors from the block's start to the body's end
    double (*select)(std::int32_t i);  // selector i, of the body and of the outputs after it
    Avx2Block kind;
    int outputs;
};

// Selectors that take every row of A in turn, in a scrambled order.
template <std::int32_t A>
double scrambled(std::int32_t i)
{
    // The remainder lies in 0 .. A-1 for the non-negative i used here, so the result is a valid
    // row from 1 to A. For A = 3, i = 0 .. 5 gives rows 1, 2, 3, 2, 3, 1.
    return 1 + (i * 7 + i / 3) % A;
}

const Pattern patterns[] = {
    {"32 on one row", 4, 32, [](std::int32_t) { return 3.0; }, Avx2Block::oneRow, 32},
    {"16 on one row, the body's end after them", 4, 16, [](std::int32_t) { return 3.0; },
     Avx2Block::oneRow, 16},
    {"one row for A = 1", 1, 40, [](std::int32_t) { return 1.0; }, Avx2Block::oneRow, 32},
    {"a run of 5, then another row", 4, 32, [](std::int32_t i) { return i < 5 ? 1.0 : 2.0; },
     Avx2Block::runChanges, 32},
    {"a run of 31, then another row", 8, 32, [](std::int32_t i) { return i < 31 ? 7.0 : 2.0; },
     Avx2Block::runChanges, 32},
    {"a run ending at the second sixteen", 8, 32, [](std::int32_t i) { return i < 16 ? 7.0 : 2.0; },
     Avx2Block::runChanges, 32},
    {"two rows alternating", 4, 32, [](std::int32_t i) { return 1.0 + i % 2; },
     Avx2Block::twoRows, 32},
    {"two rows alternating, 16 left", 4, 16, [](std::int32_t i) { return 1.0 + i % 2; },
     Avx2Block::twoRows, 16},
    // The second row is the last selector's of the thirty-two, not of the
    // first sixteen, which hold only the first row.
    {"16 on one row, then two rows alternating", 4, 32,
     [](std::int32_t i) { return i < 16 ? 1.0 : 1.0 + i % 2; }, Avx2Block::twoRows, 32},
    {"one row, then a bad selector in the second sixteen", 4, 32,
     [](std::int32_t i) { return i < 20 ? 3.0 : 0.0; }, Avx2Block::oneRow, 16},
    {"three rows", 3, 40, scrambled<3>, Avx2Block::bankColumn, 32},
    {"four rows, 16 left", 4, 16, scrambled<4>, Avx2Block::bankColumn, 16},
    {"two rows, the first sixteen starting and ending on one", 2, 32,
     [](std::int32_t i) { return i % 3 == 1 ? 2.0 : 1.0; }, Avx2Block::bankColumn, 32},
    {"six rows", 6, 40, scrambled<6>, Avx2Block::columnAndRows, 32},
    {"eight rows, a bad selector in the second sixteen", 8, 32,
     [](std::int32_t i) { return i == 20 ? 9.0 : scrambled<8>(i); }, Avx2Block::columnAndRows,
     16},
    {"nine rows", 9, 40, scrambled<9>, Avx2Block::eachRow, 16},
    {"sixty-four rows", 64, 40, scrambled<64>, Avx2Block::eachRow, 16},
    {"a bad selector", 4, 32, [](std::int32_t i) { return i == 7 ? 0.5 : 1.0; },
     Avx2Block::stops, 16},
    {"NaN among one row", 4, 32, [](std::int32_t i) { return i == 15 ? std::nan("") : 1.0; },
     Avx2Block::stops, 16},
};

// Comparing bytes tells 0.0 from -0.0 and accepts NaNs of equal bits, which == on doubles would
// not do. The sizes are compared first, so memcmp stays within both vectors.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(Avx2BlockKinds, EachSelectorPatternReachesItsKind)
{
    if (!vfirPathRuns(VfirPath::avx2))
        GTEST_SKIP() << "this processor or its OS lacks AVX2";
    std::mt19937_64 rng(9);
    // Output i reads samples i .. i + shift: the body (the outputs with
    // every term) starts at output 0 and ends `shift` outputs before the
    // last, so a call of count + shift outputs runs the pattern's blocks.
    const std::int32_t taps = 5, shift = taps - 1;
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(p.name);
        const std::int32_t n = p.count + shift;
        const vfir_blocks::BodyRange body = vfir_blocks::bodyRange(n, taps, shift);
        ASSERT_EQ(body.begin, 0);
        ASSERT_EQ(body.end, p.count);
        std::vector<double> select(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i)
            select[i] = p.select(i);
        std::vector<double> signal(select.size()), bank(static_cast<std::size_t>(p.rows) * taps);
        std::vector<double> out(select.size());
        for (auto* v : {&signal, &bank, &out})
            for (double& x : *v)
                x = kernel_test::standardNormal(rng);
        const VfirCall call{out.data(), n, signal.data(), bank.data(),
                            p.rows,     taps, select.data(), shift};
        int outputs = 0;
        const Avx2Block kind = vfir_x86_64::avx2BlockAt(call, 0, body.end, &outputs);
        EXPECT_STREQ(kindName(kind), kindName(p.kind));
        EXPECT_EQ(outputs, p.outputs);

        std::vector<double> want = out, got = out;
        const auto wantStatus = vfirAccumulateOnPath(VfirPath::plain, want.data(), n,
                                                     signal.data(), bank.data(), p.rows, taps,
                                                     select.data(), shift);
        const auto gotStatus = vfirAccumulateOnPath(VfirPath::avx2, got.data(), n,
                                                    signal.data(), bank.data(), p.rows, taps,
                                                    select.data(), shift);
        EXPECT_EQ(gotStatus, wantStatus);
        EXPECT_TRUE(sameBits(got, want));
    }
}

}  // namespace
