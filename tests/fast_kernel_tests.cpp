// Every fast path of both kernels, forced in turn, against the plain loops
// bit for bit on random inputs; and the choice of path, on ordinary calls
// and where Out shares storage with an input.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform.hpp"
#include "random_doubles.hpp"
#include "rsum.hpp"
#include "rsum_paths.hpp"
#include "index_range.hpp"
#include "ordinary_vfir_calls.hpp"
#include "vfir.hpp"
#include "vfir_blocks.hpp"
#include "vfir_paths.hpp"
#include "widest_vfir_path.hpp"

void PrintTo(VfirStatus status, std::ostream* os)
{
    *os << (status == VfirStatus::complete ? "complete" : "selectorOutOfRange");
}

namespace {

std::string pathName(VfirPath path)
{
    for (const VfirPathEntry& p : vfirPaths)
        if (p.path == path)
            return p.name;
    return "?";
}

// Every path of this platform's table but the plain loop, the oracle.
std::vector<VfirPath> vfirPathsBesidePlain()
{
    std::vector<VfirPath> paths;
    for (const VfirPathEntry& p : vfirPaths)
        if (p.path != VfirPath::plain)
            paths.push_back(p.path);
    return paths;
}

}  // namespace

void PrintTo(VfirPath path, std::ostream* os)
{
    *os << pathName(path);
}

namespace {

using kernel_test::standardNormal;
using kernel_test::unitInterval;

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double denormal = std::numeric_limits<double>::denorm_min();

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The same bit pattern, NaNs included: every path takes the running sum as
// the first operand of each addition and the sample as the first of each
// product, so a NaN's sign and payload are part of the result.  Only on a
// platform that cannot fix the operand order (platform::nanBitsFixed false:
// the portable one) is any NaN as good as another.
bool sameDouble(double a, double b)
{
    return bitsOf(a) == bitsOf(b) ||
           (!platform::nanBitsFixed && std::isnan(a) && std::isnan(b));
}

::testing::AssertionResult sameDoubles(const std::vector<double>& got,
                                       const std::vector<double>& want)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!sameDouble(got[i], want[i])) {
            std::ostringstream s;
            s.precision(17);
            s << "element " << i << " is " << got[i] << " (0x" << std::hex << bitsOf(got[i])
              << "), plain loop gives " << want[i] << " (0x" << bitsOf(want[i]) << ")";
            return ::testing::AssertionFailure() << s.str();
        }
    return ::testing::AssertionSuccess();
}

double fromBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A quiet NaN with a payload and its sign clear, unlike the NaN that an
// invalid operation such as Inf * 0 gives (0xFFF8...).
const double payloadNan = fromBits(0x7FF80000DEADBEEFu);

// Samples: mostly ordinary values, or with a share of the awkward ones
// (NaNs of three kinds, infinities, values near overflow, denormals, signed
// zeros, and magnitudes that swallow each other).
std::vector<double> samples(std::mt19937_64& rng, std::size_t count, bool awkward)
{
    static const double specials[] = {nan,   -nan,  payloadNan, inf,   -inf,  1e308, -1e308,
                                      1e16,  -1e16, denormal,   -3 * denormal,  0.0,
                                      -0.0,  1e-310, 4.9e-300,  1.7976931348623157e308};
    std::uniform_int_distribution<int> pick(0, 19);
    std::uniform_int_distribution<std::size_t> special(0, std::size(specials) - 1);
    std::vector<double> v(count);
    for (double& x : v)
        x = awkward && pick(rng) == 0 ? specials[special(rng)] : standardNormal(rng);
    return v;
}

// ---------------------------------------------------------------- vfir

enum class Selectors { random, runs, fractional, extremes };

// Selectors naming rows 1 .. rows.  `runs` keeps one row for runs of 1 to
// 200 outputs, as one value (the row, or a fraction of it: 2.5 names row 2)
// or, in one run out of four, as the row and a fraction of it alternating,
// which name one row without being equal; `fractional` mixes fractions and
// the last row, A itself; `extremes` holds only 1 and A, the ends of the
// range.
std::vector<double> selectors(std::mt19937_64& rng, std::size_t count, std::int32_t rows,
                              Selectors kind)
{
    std::uniform_int_distribution<std::int32_t> row(1, rows);
    std::uniform_int_distribution<int> runLength(1, 200);
    std::uniform_int_distribution<int> quarter(0, 3);
    std::vector<double> v(count);
    for (std::size_t i = 0; i < count;) {
        const std::int32_t r = row(rng);
        switch (kind) {
        case Selectors::random:
            v[i++] = r;
            break;
        case Selectors::runs: {
            const bool whole = r == rows || quarter(rng) < 2;
            const double value = whole ? r : r + unitInterval(rng);
            const bool alternate = r < rows && quarter(rng) == 0;
            for (int n = runLength(rng); n > 0 && i < count; --n)
                v[i++] = alternate && n % 2 ? r + 0.5 : value;
            break;
        }
        case Selectors::fractional:
            v[i++] = r == rows ? rows : r + unitInterval(rng);
            break;
        case Selectors::extremes:
            v[i++] = quarter(rng) < 2 ? 1.0 : rows;
            break;
        }
    }
    return v;
}

struct VfirInputs {
    std::int32_t n, rows, taps, shift;
    std::vector<double> out, signal, bank, select;

    std::string describe() const
    {
        std::ostringstream s;
        s << "N=" << n << " A=" << rows << " K=" << taps << " S=" << shift;
        return s.str();
    }
};

// A bank of `rows` rows, or of 1 to 9 rows when rows is 0.
VfirInputs vfirInputs(std::mt19937_64& rng, std::int32_t n, std::int32_t taps, std::int32_t shift,
                      Selectors kind, bool awkward, std::int32_t rows = 0)
{
    std::uniform_int_distribution<std::int32_t> anyRows(1, 9);
    VfirInputs in;
    in.n = n;
    in.rows = rows > 0 ? rows : anyRows(rng);
    in.taps = taps;
    in.shift = shift;
    in.out = samples(rng, static_cast<std::size_t>(n), awkward);
    in.signal = samples(rng, static_cast<std::size_t>(n), awkward);
    in.bank = samples(rng, static_cast<std::size_t>(in.rows) * taps, awkward);
    in.select = selectors(rng, static_cast<std::size_t>(n), in.rows, kind);
    return in;
}

struct VfirResult {
    VfirStatus status;
    std::vector<double> out;
};

VfirResult runVfir(VfirPath path, const VfirInputs& in)
{
    VfirResult r{VfirStatus::complete, in.out};
    const std::optional<VfirStatus> status =
        vfirAccumulateOnPath(path, r.out.data(), in.n, in.signal.data(), in.bank.data(), in.rows,
                             in.taps, in.select.data(), in.shift);
    EXPECT_TRUE(status.has_value()) << "path " << pathName(path) << " refused";
    r.status = status.value_or(VfirStatus::complete);
    return r;
}

void expectSameAsPlain(VfirPath path, const VfirInputs& in)
{
    const VfirResult want = runVfir(VfirPath::plain, in);
    const VfirResult got = runVfir(path, in);
    EXPECT_EQ(got.status, want.status) << in.describe();
    EXPECT_TRUE(sameDoubles(got.out, want.out)) << in.describe();
}

// Shifts inside 0 .. K-1 and outside, down to the ends of the 32-bit range.
std::vector<std::int32_t> shiftsFor(std::mt19937_64& rng, std::int32_t n, std::int32_t taps)
{
    std::uniform_int_distribution<std::int32_t> any(-n - taps - 2, n + taps + 2);
    return {0,       taps - 1, (taps - 1) / 2, -1,       taps,          -taps,     n,
            n - 1,   n + taps, -n,             int32Max, int32Max - 1,  int32Min,  -int32Max,
            any(rng), any(rng)};
}

// Under emulation (FAST_KERNEL_SWEEP=short, set for the cross builds'
// tests) the sweeps leave out their calls longer than this, which the
// native runs of the same sweeps make; every shape of call stays.
constexpr std::int32_t shortSweepLongest = 1200;

std::vector<std::int32_t> sweepSizes(std::initializer_list<std::int32_t> sizes)
{
    const char* const sweep = std::getenv("FAST_KERNEL_SWEEP");
    const bool shortSweep = sweep && std::string(sweep) == "short";
    std::vector<std::int32_t> kept;
    for (std::int32_t n : sizes)
        if (!shortSweep || n <= shortSweepLongest)
            kept.push_back(n);
    return kept;
}

const std::int32_t vfirTaps[] = {0, 1, 2, 3, 32, 33, 256};

class VfirFastPath : public ::testing::TestWithParam<VfirPath> {
protected:
    void SetUp() override
    {
        if (!vfirPathRuns(GetParam()))
            GTEST_SKIP() << "this processor or its OS cannot run it";
    }
};

// Every size, tap count and shift, with each kind of selector, ordinary and
// awkward samples.
TEST_P(VfirFastPath, MatchesPlainLoopBitForBit)
{
    std::mt19937_64 rng(8);
    for (std::int32_t n : sweepSizes({0, 1, 2, 3, 5, 15, 16, 17, 31, 33, 63, 65, 100, 257, 3001}))
        for (std::int32_t taps : vfirTaps)
            for (std::int32_t shift : shiftsFor(rng, n, taps))
                for (Selectors kind : {Selectors::random, Selectors::runs, Selectors::fractional,
                                       Selectors::extremes})
                    for (bool awkward : {false, true})
                        expectSameAsPlain(GetParam(),
                                          vfirInputs(rng, n, taps, shift, kind, awkward));
}

// Long runs on one row take the blocks that read one tap for all lanes;
// boundaries between runs fall at every position within a block.
TEST_P(VfirFastPath, PiecewiseConstantSelectorsMatchPlainLoop)
{
    std::mt19937_64 rng(64);
    for (std::int32_t rows : {2, 3, 4, 8, 9})
        for (std::int32_t runLength : {1, 3, 15, 16, 17, 33, 64, 100, 1000})
            for (std::int32_t offset = 0; offset < 17; ++offset) {
                VfirInputs in = vfirInputs(rng, 1200, 32, 15, Selectors::random, false, rows);
                for (std::int32_t i = 0; i < in.n; ++i)
                    in.select[i] = 1 + ((i + offset) / runLength) % in.rows;
                expectSameAsPlain(GetParam(), in);
            }
}

// Each height of Bank, among them every one with blocks of its own (two to
// eight rows pick each lane's tap, in some or all vectors, from a column of
// Bank), with each kind of selector; blocks meet the cut stretches and the outputs after the last
// block at every tap count.
TEST_P(VfirFastPath, EveryBankHeightMatchesPlainLoop)
{
    std::mt19937_64 rng(77);
    for (std::int32_t rows : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 64})
        for (std::int32_t n : {47, 500})
            for (std::int32_t taps : {1, 2, 5, 32})
                for (std::int32_t shift : {0, (taps - 1) / 2, taps - 1})
                    for (Selectors kind : {Selectors::random, Selectors::runs,
                                           Selectors::fractional, Selectors::extremes})
                        expectSameAsPlain(GetParam(),
                                          vfirInputs(rng, n, taps, shift, kind, true, rows));
}

// A selector naming no row stops the call before its output, with every
// earlier output complete: wherever it sits (cut stretches, a block's first
// or last output, the outputs after the last block), whatever it holds, and
// whether it is alone or fills whole blocks, and whether it cuts a run of
// outputs on one row.
TEST_P(VfirFastPath, StopsAtSelectorNamingNoRowAsPlainLoopDoes)
{
    std::mt19937_64 rng(13);
    // With K = 32, S = 15 the body is outputs 16 .. 184; with K = 3, S = 1
    // it is 1 .. 198, whose last blocks are shorter ones (193 .. 196 and
    // 197 .. 198 on the SSE2 path).
    const std::int32_t positions[] = {0,   1,   30,  31,  32,  47,  48,  63,  100,
                                      185, 186, 193, 196, 197, 198, 199};
    for (const auto [taps, shift] : {std::pair{32, 15}, std::pair{3, 1}})
        for (std::int32_t rows : {2, 3, 4, 8})
            for (std::int32_t position : positions)
                for (double bad : {0.0, 0.5, rows + 1.0, rows + 0.5, 100.0, -1.0, nan, inf})
                    for (std::int32_t length : {1, 40})
                        for (int pattern : {0, 1, 2}) {
                            // random rows, runs, or one row for every output
                            const Selectors kind =
                                pattern == 0 ? Selectors::random : Selectors::runs;
                            VfirInputs in = vfirInputs(rng, 200, taps, shift, kind, false, rows);
                            if (pattern == 2)
                                std::fill(in.select.begin(), in.select.end(), rows);
                            for (std::int32_t i = position; i < position + length && i < in.n; ++i)
                                in.select[i] = bad;
                            SCOPED_TRACE("K=" + std::to_string(taps) + ", A=" +
                                         std::to_string(rows) + ", bad selector " +
                                         std::to_string(bad) + " from " + std::to_string(position) +
                                         ", " + std::to_string(length) + " times");
                            expectSameAsPlain(GetParam(), in);
                            EXPECT_EQ(runVfir(GetParam(), in).status,
                                      VfirStatus::selectorOutOfRange);
                        }
}

// Where the running sum and the product are both NaN, the result is the
// running sum's NaN on every path: Out = NaN, Signal = Inf and Bank = 0 (the
// product 0xFFF8...) in the cut stretches and in every kind of block.
TEST_P(VfirFastPath, NanOfTheRunningSumWins)
{
    if (!platform::nanBitsFixed)
        GTEST_SKIP() << "this platform leaves a NaN's sign and payload to the processor";
    for (std::int32_t n : {1, 4, 8, 16, 40}) {
        for (double sum : {nan, payloadNan}) {
            const std::vector<double> signal(static_cast<std::size_t>(n), inf);
            const std::vector<double> bank(2 * 3, 0.0);
            for (double select : {1.0, 2.0, -1.0}) {
                std::vector<double> selects(static_cast<std::size_t>(n), select);
                if (select < 0)  // mixed rows
                    for (std::int32_t i = 0; i < n; ++i)
                        selects[i] = 1 + i % 2;
                VfirInputs in{n, 2, 3, 1, std::vector<double>(static_cast<std::size_t>(n), sum),
                              signal, bank, selects};
                const VfirResult got = runVfir(GetParam(), in);
                for (std::int32_t i = 0; i < n; ++i)
                    EXPECT_EQ(bitsOf(got.out[i]), bitsOf(sum)) << in.describe() << " i=" << i;
                EXPECT_TRUE(sameDoubles(got.out, runVfir(VfirPath::plain, in).out));
            }
        }
    }
}

// Doubles placed against a page that cannot be read or written: ending
// where it begins, or starting where it ends.  A load of even one double
// past the last element (or before the first) faults, which the tests
// need because the vector blocks read Bank's columns, Signal and Select
// with wide loads.
class GuardedDoubles {
public:
    enum Side { guardAfter, guardBefore };

    GuardedDoubles(const std::vector<double>& values, Side side)
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = std::max<std::size_t>(values.size(), 1) * sizeof(double);
        const std::size_t usable = (bytes + page - 1) / page * page;
        size_ = usable + 2 * page;
        void* const mapped =
            mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        base_ = static_cast<char*>(mapped);
        if (mprotect(base_ + page, usable, PROT_READ | PROT_WRITE) != 0)
            return;
        char* const start = side == guardAfter ? base_ + page + usable - bytes : base_ + page;
        data_ = reinterpret_cast<double*>(start);
        std::copy(values.begin(), values.end(), data_);
    }
    GuardedDoubles(const GuardedDoubles&) = delete;
    GuardedDoubles& operator=(const GuardedDoubles&) = delete;
    ~GuardedDoubles()
    {
        if (base_ != nullptr)
            munmap(base_, size_);
    }

    double* data() const { return data_; }
    std::vector<double> values(std::size_t count) const { return {data_, data_ + count}; }

private:
    char* base_ = nullptr;
    std::size_t size_ = 0;
    double* data_ = nullptr;
};

// Every input and Out against a page that faults on access, after its last
// element or before its first: no block reads past the last column of Bank
// (whose rows the widest loads cover in one or two vectors), before
// Bank[0], or outside the part of Signal and Select the call reads.  Each
// height of Bank up to nine rows, whose blocks read its columns, and two
// taller ones.
TEST_P(VfirFastPath, ReadsNothingOutsideItsArguments)
{
    std::mt19937_64 rng(41);
    for (std::int32_t rows : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 64})
        for (std::int32_t taps : {1, 3, 32})
            for (std::int32_t shift : {0, (taps - 1) / 2, taps - 1})
                for (Selectors kind : {Selectors::random, Selectors::extremes})
                    for (GuardedDoubles::Side side :
                         {GuardedDoubles::guardAfter, GuardedDoubles::guardBefore}) {
                        const VfirInputs in = vfirInputs(rng, 300, taps, shift, kind, false, rows);
                        const GuardedDoubles out(in.out, side), signal(in.signal, side),
                            bank(in.bank, side), select(in.select, side);
                        ASSERT_NE(out.data(), nullptr);
                        ASSERT_NE(signal.data(), nullptr);
                        ASSERT_NE(bank.data(), nullptr);
                        ASSERT_NE(select.data(), nullptr);
                        const VfirResult want = runVfir(VfirPath::plain, in);
                        EXPECT_EQ(vfirAccumulateOnPath(GetParam(), out.data(), in.n,
                                                       signal.data(), bank.data(), in.rows,
                                                       in.taps, select.data(), in.shift),
                                  want.status)
                            << in.describe();
                        EXPECT_TRUE(sameDoubles(out.values(in.out.size()), want.out))
                            << in.describe();
                    }
}

INSTANTIATE_TEST_SUITE_P(Paths, VfirFastPath, ::testing::ValuesIn(vfirPathsBesidePlain()),
                         [](const ::testing::TestParamInfo<VfirPath>& info) {
                             return pathName(info.param);
                         });

// The table holds the plain loop and names each path once; a value that
// names none of this platform's paths is refused by vfirPathRuns and by the
// forced entry, which then reads and writes nothing, rather than quietly
// running the plain loop (whose results would let a missing path pass its
// tests).
TEST(VfirPathTable, RefusesValuesNamingNoPathOfThisPlatform)
{
    EXPECT_EQ(vfirPaths[0].path, VfirPath::plain);
    for (const VfirPathEntry& a : vfirPaths)
        for (const VfirPathEntry& b : vfirPaths)
            if (&a != &b)
                EXPECT_NE(std::string(a.name), std::string(b.name));
    const double signal[] = {1, 2, 3}, bank[] = {4}, select[] = {1, 1, 1};
    for (int beyond : {0, 1, 100}) {
        const auto path = static_cast<VfirPath>(static_cast<int>(std::size(vfirPaths)) + beyond);
        EXPECT_FALSE(vfirPathRuns(path)) << static_cast<int>(path);
        double out[] = {7, 8, 9};
        EXPECT_EQ(vfirAccumulateOnPath(path, out, 3, signal, bank, 1, 1, select, 0), std::nullopt);
        EXPECT_EQ(out[0], 7);
        EXPECT_EQ(out[1], 8);
        EXPECT_EQ(out[2], 9);
    }
}

// The body the blocks run is exactly the outputs whose term range has all
// K terms, at every size, tap count and shift, down to the ends of the
// 32-bit range.
TEST(VfirBlocks, BodyIsTheOutputsWithAllTerms)
{
    std::mt19937_64 rng(2);
    for (std::int32_t n : {0, 1, 2, 5, 40})
        for (std::int32_t taps : {1, 2, 3, 7, 39, 40, 41, 100})
            for (std::int32_t shift : shiftsFor(rng, n, taps)) {
                const vfir_blocks::BodyRange body = vfir_blocks::bodyRange(n, taps, shift);
                EXPECT_LE(0, body.begin);
                EXPECT_LE(body.begin, body.end);
                EXPECT_LE(body.end, n);
                for (kernels::Index i = 0; i < n; ++i) {
                    const kernels::TermRange terms = kernels::termRange(i, shift, taps, n);
                    EXPECT_EQ(terms.last - terms.first + 1 == taps,
                              body.begin <= i && i < body.end)
                        << "N=" << n << " K=" << taps << " S=" << shift << " i=" << i;
                }
            }
}

// The public entry, on separate arrays, gives the plain loop's result.
TEST(VfirAccumulate, SeparateStorageMatchesPlainLoop)
{
    std::mt19937_64 rng(5);
    for (std::int32_t n : sweepSizes({0, 1, 40, 3001}))
        for (std::int32_t taps : {1, 3, 32})
            for (Selectors kind : {Selectors::random, Selectors::runs}) {
                const VfirInputs in = vfirInputs(rng, n, taps, taps / 2, kind, true);
                const VfirResult want = runVfir(VfirPath::plain, in);
                std::vector<double> out = in.out;
                EXPECT_EQ(vfirAccumulate(out.data(), in.n, in.signal.data(), in.bank.data(),
                                         in.rows, in.taps, in.select.data(), in.shift),
                          want.status);
                EXPECT_TRUE(sameDoubles(out, want.out)) << in.describe();
            }
}

// Out and Signal in one array: each term reads the sample as the earlier
// terms left it, the sample of the output being formed included.
TEST(VfirAccumulate, OutSharingSignalKeepsPerTermResult)
{
    std::vector<double> both = {1, 2, 4, 8, 16};
    const double bank[] = {1, 10, 100};
    const double select[] = {1, 1, 1, 1, 1};
    EXPECT_EQ(vfirPathFor(both.data(), 5, both.data(), bank, 1, 3, select, 0), VfirPath::plain);
    EXPECT_EQ(vfirAccumulate(both.data(), 5, both.data(), bank, 1, 3, select, 0),
              VfirStatus::complete);
    EXPECT_EQ(both, (std::vector<double>{2, 44, 1288, 34576, 949152}));
}

// Which input Out overlaps, where, and whether the overlap lies in the part
// the call reads: the path chosen, and a result equal to the plain loop's on
// the same layout.  Offsets are in doubles within one array; Select values
// there start as 1 and may be overwritten into values naming no row.
struct SharedLayout {
    const char* name;
    std::int32_t out, signal, bank, select;  // offsets
    std::int32_t n, taps, shift;
    bool plain;  // the path must be the plain loop
};

const SharedLayout sharedLayouts[] = {
    // name                                  out  sig  bank  sel   N   K   S   plain
    {"Out is Signal",                          0,   0, 200,  300, 16,  3,  0, true},
    {"Out one sample into Signal",             0,  15, 200,  300, 16,  3,  0, true},
    {"Out ends where Signal begins",           0,  16, 200,  300, 16,  3,  0, false},
    {"Out begins where Signal ends",          16,   0, 200,  300, 16,  3,  0, false},
    {"Out begins at Signal's last sample",    15,   0, 200,  300, 16,  3,  0, true},
    {"Out halfway into Signal",                8,   0, 200,  300, 16,  3,  1, true},
    {"Out over Signal's unread end",          14,   0, 200,  300, 16,  3, -14, false},
    {"Out's touched part over Signal's read",  7,  20, 200,  300, 16,  3, -14, true},
    {"Out's untouched part over Signal's read",0,   2, 200,  300, 16,  3, -14, false},
    {"Out over Bank's first element",        191, 100, 200,  300, 10,  3,  1, true},
    {"Out ends where Bank begins",           190, 100, 200,  300, 10,  3,  1, false},
    {"Out over Bank's last element",         205, 100, 200,  300, 10,  3,  1, true},
    {"Out begins where Bank ends",           206, 100, 200,  300, 10,  3,  1, false},
    {"Out is Select",                        300, 100, 200,  300, 10,  3,  1, true},
    {"Out one element into Select",          291, 100, 200,  300, 10,  3,  1, true},
    {"Out ends where Select begins",         290, 100, 200,  300, 10,  3,  1, false},
    {"no output has a term",                   0,   0, 200,  300, 16,  3, 100, false},
    {"no tap at all",                          0,   0, 200,  300, 16,  0,  0, false},
};

TEST(VfirAccumulate, SharedStorageTakesPlainLoop)
{
    std::mt19937_64 rng(21);
    for (const SharedLayout& layout : sharedLayouts) {
        SCOPED_TRACE(layout.name);
        const std::int32_t rows = 2;
        std::vector<double> start = samples(rng, 400, false);
        for (std::int32_t i = 0; i < layout.n; ++i)
            start[layout.select + i] = 1 + i % rows;
        auto run = [&](std::vector<double>& a, bool plain) {
            double* const out = a.data() + layout.out;
            const double* const signal = a.data() + layout.signal;
            const double* const bank = a.data() + layout.bank;
            const double* const select = a.data() + layout.select;
            if (plain)
                return vfirAccumulatePlain(out, layout.n, signal, bank, rows, layout.taps, select,
                                           layout.shift);
            EXPECT_EQ(vfirPathFor(out, layout.n, signal, bank, rows, layout.taps, select,
                                  layout.shift) == VfirPath::plain,
                      layout.plain);
            return vfirAccumulate(out, layout.n, signal, bank, rows, layout.taps, select,
                                  layout.shift);
        };
        std::vector<double> want = start, got = start;
        const VfirStatus wantStatus = run(want, true);
        EXPECT_EQ(run(got, false), wantStatus);
        EXPECT_TRUE(sameDoubles(got, want));
    }
}

// The path an ordinary call takes (widest_vfir_path.hpp: the widest of this
// platform's table that the processor runs, or for a call too small to ask,
// the widest that needs no asking), on calls of every size class
// (ordinary_vfir_calls.hpp) and each kind of selector.  Every path above the
// plain loop is tested bit for bit only when forced, so this is what shows
// that the public entry reaches the widest of them at all.  Run natively, on
// each platform's build and under each of qemu-x86_64's processor models
// (processor_models.cmake).
TEST(VfirPathChoice, OrdinaryCallTakesWidestPathThisProcessorRuns)
{
    ASSERT_TRUE(widest_vfir_path::tableGoesFromTheDefinitionUp());
    const VfirPath runsHere = widest_vfir_path::widestRunningHere();
    const VfirPath needsNoAsking = widest_vfir_path::widestWithoutAsking();
    std::mt19937_64 rng(34);
    for (const ordinary_vfir_calls::Shape& call : ordinary_vfir_calls::shapes)
        for (Selectors kind : {Selectors::random, Selectors::runs}) {
            const VfirInputs in =
                vfirInputs(rng, call.n, call.taps, call.shift, kind, false, call.rows);
            const vfir_blocks::BodyRange body = vfir_blocks::bodyRange(in.n, in.taps, in.shift);
            const kernels::Index terms = (body.end - body.begin) * in.taps;
            ASSERT_TRUE(call.asks ? terms >= (kernels::Index{1} << 17)
                                  : terms < (kernels::Index{1} << 12))
                << in.describe();
            EXPECT_EQ(vfirPathFor(in.out.data(), in.n, in.signal.data(), in.bank.data(), in.rows,
                                  in.taps, in.select.data(), in.shift),
                      call.asks ? runsHere : needsNoAsking)
                << in.describe();
        }
}

// ---------------------------------------------------------------- rsum

std::vector<std::int32_t> widthsFor(std::mt19937_64& rng, std::int32_t n)
{
    std::uniform_int_distribution<std::int32_t> any(1, n + 3);
    std::vector<std::int32_t> w = {1, 2, 3, n + 1, n + 2, int32Max, any(rng)};
    for (std::int32_t x : {n - 1, n})
        if (x >= 1)
            w.push_back(x);
    return w;
}

std::vector<std::int32_t> aheadsFor(std::mt19937_64& rng, std::int32_t n, std::int32_t width)
{
    std::uniform_int_distribution<std::int64_t> any(-std::int64_t{n} - 3, std::int64_t{n} + 3);
    std::vector<std::int32_t> a = {0, -1, 1, n - 1, n, int32Max, int32Min, -int32Max,
                                   static_cast<std::int32_t>(any(rng))};
    for (std::int64_t x : {std::int64_t{width} - 1, std::int64_t{width}, std::int64_t{width} / 2,
                           -std::int64_t{width}, -std::int64_t{width} - 1})
        if (x >= int32Min && x <= int32Max)
            a.push_back(static_cast<std::int32_t>(x));
    return a;
}

// Every path of this platform's table against the plain recursion: every
// size, width and ahead, inside and outside 0 <= Ahead < Width <= N, on
// ordinary and awkward samples; Out starts as NaN, which no path may read.
TEST(RsumFastPath, EveryPathMatchesPlainRecursionBitForBit)
{
    std::mt19937_64 rng(3);
    for (const RsumPathEntry& path : rsumPaths)
        for (std::int32_t n : sweepSizes({0, 1, 2, 3, 5, 31, 33, 63, 65, 1000, 3001}))
            for (std::int32_t width : widthsFor(rng, n))
                for (std::int32_t ahead : aheadsFor(rng, n, width))
                    for (bool awkward : {false, true}) {
                        const std::vector<double> signal =
                            samples(rng, static_cast<std::size_t>(n), awkward);
                        std::vector<double> want(static_cast<std::size_t>(n), nan);
                        std::vector<double> got = want;
                        rsumWindowSumsPlain(want.data(), n, signal.data(), width, ahead);
                        EXPECT_TRUE(rsumWindowSumsOnPath(path.path, got.data(), n, signal.data(),
                                                         width, ahead));
                        EXPECT_TRUE(sameDoubles(got, want)) << path.name << " N=" << n
                                                            << " Width=" << width
                                                            << " Ahead=" << ahead;
                    }
}

TEST(RsumPathTable, RefusesValuesNamingNoPathOfThisPlatform)
{
    EXPECT_EQ(rsumPaths[0].path, RsumPath::plain);
    const double signal[] = {1, 2, 3};
    const auto path = static_cast<RsumPath>(static_cast<int>(std::size(rsumPaths)));
    double out[] = {7, 8, 9};
    EXPECT_FALSE(rsumWindowSumsOnPath(path, out, 3, signal, 2, 0));
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 9);
}

// A sample absorbed by a large one stays lost: no path may re-sum windows
// any more than the plain recursion does.
TEST(RsumFastPath, KeepsTheRecursionsRoundingHistory)
{
    const std::vector<double> signal = {1e16, 1, 1, 1, 1, 1};
    for (const RsumPathEntry& path : rsumPaths) {
        std::vector<double> out(6);
        rsumWindowSumsOnPath(path.path, out.data(), 6, signal.data(), 2, 0);
        EXPECT_EQ(out, (std::vector<double>{1e16, 1e16, 0, 0, 0, 0})) << path.name;
    }
}

// Out overlapping the part of Signal read takes the plain recursion, and
// the public entry's result is then the plain one on the same layout.
struct RsumLayout {
    const char* name;
    std::int32_t out, signal, n, width, ahead;
    bool plain;
};

const RsumLayout rsumLayouts[] = {
    // name                                   out  sig   N  Width Ahead plain
    {"Out is Signal",                           0,   0,  16,  3,   1, true},
    {"Out ends where Signal begins",            0,  16,  16,  3,   1, false},
    {"Out ends one sample into Signal",         0,  15,  16,  3,   1, true},
    {"Out begins at Signal's last sample",     15,   0,  16,  3,   1, true},
    {"Out begins where Signal ends",           16,   0,  16,  3,   1, false},
    {"Out over Signal's unread end",           10,   0,  16,  3, -10, false},
    {"Out over Signal's read part",             5,   0,  16,  3, -10, true},
    {"window never reaches the signal",         0,   0,  16,  3, 100, false},
};

TEST(RsumWindowSums, OverlapTakesPlainRecursion)
{
    std::mt19937_64 rng(34);
    for (const RsumLayout& layout : rsumLayouts) {
        SCOPED_TRACE(layout.name);
        const std::vector<double> start = samples(rng, 64, false);
        std::vector<double> want = start, got = start;
        rsumWindowSumsPlain(want.data() + layout.out, layout.n, want.data() + layout.signal,
                            layout.width, layout.ahead);
        EXPECT_EQ(rsumPathFor(got.data() + layout.out, layout.n, got.data() + layout.signal,
                              layout.width, layout.ahead) == RsumPath::plain,
                  layout.plain);
        rsumWindowSums(got.data() + layout.out, layout.n, got.data() + layout.signal, layout.width,
                       layout.ahead);
        EXPECT_TRUE(sameDoubles(got, want));
    }
}

}  // namespace
