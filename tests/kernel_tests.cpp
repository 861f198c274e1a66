// The kernels against plain reference loops, bit for bit, on random inputs
// inside and outside the kernels' classic limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform.hpp"
#include "random_doubles.hpp"
#include "reference_model.hpp"
#include "rsum.hpp"
#include "vfir.hpp"
#include "vfir_paths.hpp"

namespace {

using Vec = std::vector<double>;

using kernel_test::identical;
using kernel_test::randomValues;

// Small integers: every window sum is then exact.
Vec randomIntegers(std::mt19937_64& rng, std::size_t count)
{
    std::uniform_int_distribution<int> value(-1000, 1000);
    Vec v(count);
    for (double& x : v)
        x = value(rng);
    return v;
}

const std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
const std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

// ---------------------------------------------------------------- vfir

// One term exactly as written: row from the selector's integer part, the
// product rounded, then the sum rounded and stored.
void vfirTerm(Vec& out, const Vec& signal, const Vec& bank, std::int32_t A, const Vec& select,
              std::int64_t i, std::int64_t j, std::int64_t k)
{
    const auto row = static_cast<std::int64_t>(select[i] - 1.0);
    const double product = signal[j] * bank[k * A + row];
    out[i] = out[i] + product;
}

// The head, body and tail phases, valid for 0 <= S <= K-1 and N >= K-1.
void vfirPhases(Vec& out, const Vec& signal, const Vec& bank, std::int32_t A, std::int32_t K,
                const Vec& select, std::int32_t S)
{
    const std::int64_t N = static_cast<std::int64_t>(out.size());
    const std::int64_t P = K - 1 - S;
    for (std::int64_t i = 0; i < P; ++i)
        for (std::int64_t j = 0; j <= i + S; ++j)
            vfirTerm(out, signal, bank, A, select, i, j, i + S - j);
    for (std::int64_t i = P; i <= N - S - 1; ++i)
        for (std::int64_t m = 0; m < K; ++m) {
            const std::int64_t k = K - 1 - m;
            vfirTerm(out, signal, bank, A, select, i, i + S - k, k);
        }
    for (std::int64_t i = N - S; i <= N - 1; ++i)
        for (std::int64_t j = i + S - K + 1; j <= N - 1; ++j)
            vfirTerm(out, signal, bank, A, select, i, j, i + S - j);
}

// Any S and N: every tap from the last down to the first, skipping those
// whose signal sample lies outside the first N.
void vfirByTaps(Vec& out, const Vec& signal, const Vec& bank, std::int32_t A, std::int32_t K,
                const Vec& select, std::int32_t S)
{
    const std::int64_t N = static_cast<std::int64_t>(out.size());
    for (std::int64_t i = 0; i < N; ++i)
        for (std::int64_t k = K - 1; k >= 0; --k) {
            const std::int64_t j = i + S - k;
            if (j >= 0 && j < N)
                vfirTerm(out, signal, bank, A, select, i, j, k);
        }
}

struct VfirInput {
    Vec out, signal, bank, select;
    std::int32_t A, K, S;
};

VfirInput randomVfir(std::mt19937_64& rng, bool withinLimits)
{
    std::uniform_int_distribution<int> pick(0, 99);
    VfirInput in;
    in.A = std::uniform_int_distribution<std::int32_t>(1, 6)(rng);
    in.K = std::uniform_int_distribution<std::int32_t>(withinLimits ? 1 : 0, 40)(rng);
    std::int64_t n = std::uniform_int_distribution<std::int64_t>(0, 300)(rng);
    if (withinLimits) {
        n = std::max<std::int64_t>(n, in.K - 1);
        in.S = std::uniform_int_distribution<std::int32_t>(0, in.K - 1)(rng);
    } else {
        const int which = pick(rng);
        if (which < 10)
            in.S = int32Max;
        else if (which < 20)
            in.S = int32Min;
        else if (which < 25)
            in.S = int32Max - in.K / 2;
        else if (which < 30)
            in.S = -int32Max;
        else
            in.S = std::uniform_int_distribution<std::int32_t>(-in.K - 5,
                                                               static_cast<std::int32_t>(n) + in.K + 5)(rng);
        if (pick(rng) < 30)
            n = std::uniform_int_distribution<std::int64_t>(0, in.K)(rng);  // short signal
    }
    in.out = randomValues(rng, static_cast<std::size_t>(n));
    in.signal = randomValues(rng, static_cast<std::size_t>(n));
    in.bank = randomValues(rng, static_cast<std::size_t>(in.A) * static_cast<std::size_t>(in.K));
    // Whole, fractional and last-row selectors.
    in.select.resize(static_cast<std::size_t>(n));
    for (double& s : in.select) {
        const double row = std::uniform_int_distribution<int>(1, in.A)(rng);
        s = row == in.A || pick(rng) < 50 ? row : row + kernel_test::unitInterval(rng);
    }
    return in;
}

Vec runVfir(const VfirInput& in)
{
    Vec out = in.out;
    const VfirStatus status =
        vfirAccumulate(out.data(), static_cast<std::int32_t>(out.size()), in.signal.data(),
                       in.bank.data(), in.A, in.K, in.select.data(), in.S);
    EXPECT_EQ(status, VfirStatus::complete);
    return out;
}

TEST(Vfir, MatchesThePhasesWithinLimits)
{
    std::mt19937_64 rng(1);
    for (int trial = 0; trial < 3000; ++trial) {
        const VfirInput in = randomVfir(rng, true);
        Vec expected = in.out;
        vfirPhases(expected, in.signal, in.bank, in.A, in.K, in.select, in.S);
        ASSERT_TRUE(identical(runVfir(in), expected))
            << "trial " << trial << " N=" << in.out.size() << " K=" << in.K << " S=" << in.S;
    }
}

TEST(Vfir, MatchesTheTapFormulaForAnyShiftAndLength)
{
    std::mt19937_64 rng(2);
    for (int trial = 0; trial < 3000; ++trial) {
        const VfirInput in = randomVfir(rng, false);
        Vec expected = in.out;
        vfirByTaps(expected, in.signal, in.bank, in.A, in.K, in.select, in.S);
        ASSERT_TRUE(identical(runVfir(in), expected))
            << "trial " << trial << " N=" << in.out.size() << " K=" << in.K << " S=" << in.S;
    }
}

// Out in the middle of a larger block: the guard values on both sides, and
// every input, must be left as they were.
TEST(Vfir, WritesOnlyOutAndReadsOnlyTheFirstNSamples)
{
    std::mt19937_64 rng(3);
    const double guard = -7.25;
    for (int trial = 0; trial < 500; ++trial) {
        const VfirInput in = randomVfir(rng, trial % 2 == 0);
        const std::size_t n = in.out.size();
        Vec block(n + 16, guard);
        std::copy(in.out.begin(), in.out.end(), block.begin() + 8);
        // Samples past N are NaN: reading one would show in the result.
        Vec signal = in.signal, select = in.select;
        signal.resize(n + 8, std::nan(""));
        select.resize(n + 8, std::nan(""));
        const Vec inputs[] = {signal, in.bank, select};
        vfirAccumulate(block.data() + 8, static_cast<std::int32_t>(n), signal.data(),
                       in.bank.data(), in.A, in.K, select.data(), in.S);
        Vec expected = in.out;
        vfirByTaps(expected, in.signal, in.bank, in.A, in.K, in.select, in.S);
        ASSERT_TRUE(identical(Vec(block.begin() + 8, block.begin() + 8 + static_cast<long>(n)),
                              expected));
        for (std::size_t g = 0; g < 8; ++g) {
            ASSERT_EQ(block[g], guard);
            ASSERT_EQ(block[n + 8 + g], guard);
        }
        ASSERT_TRUE(identical(signal, inputs[0]) || n == 0);
        ASSERT_TRUE(identical(in.bank, inputs[1]));
    }
}

TEST(Vfir, EmptyCallsTouchNothing)
{
    // No pointer is followed when there is nothing to compute.
    double out[3] = {1, 2, 3};
    EXPECT_EQ(vfirAccumulate(out, 3, nullptr, nullptr, 4, 0, nullptr, 0), VfirStatus::complete);
    EXPECT_EQ(vfirAccumulate(nullptr, 0, nullptr, nullptr, 4, 7, nullptr, -3),
              VfirStatus::complete);
    EXPECT_EQ(vfirAccumulate(out, 3, nullptr, nullptr, 4, 5, nullptr, int32Max),
              VfirStatus::complete);
    EXPECT_EQ(vfirAccumulate(out, 3, nullptr, nullptr, 4, 5, nullptr, int32Min),
              VfirStatus::complete);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 3);
}

// Shared storage: each term reads its operands as the earlier terms left
// them.  The reference loop reads through the same aliases.
TEST(Vfir, SharedStorageReadsEachOperandPerTerm)
{
    std::mt19937_64 rng(4);
    for (int trial = 0; trial < 300; ++trial) {
        VfirInput in = randomVfir(rng, true);
        const std::int64_t n = static_cast<std::int64_t>(in.out.size());
        if (n == 0)
            continue;
        Vec out = in.out;
        Vec expected = in.out;
        // Out is Signal.
        vfirAccumulate(out.data(), static_cast<std::int32_t>(n), out.data(), in.bank.data(), in.A,
                       in.K, in.select.data(), in.S);
        for (std::int64_t i = 0; i < n; ++i)
            for (std::int64_t k = in.K - 1; k >= 0; --k) {
                const std::int64_t j = i + in.S - k;
                if (j >= 0 && j < n)
                    vfirTerm(expected, expected, in.bank, in.A, in.select, i, j, k);
            }
        ASSERT_TRUE(identical(out, expected)) << "trial " << trial;
    }

    // The worked example: Out and Signal both 1, 2, 4, 8, 16.
    double x[5] = {1, 2, 4, 8, 16};
    const double taps[3] = {1, 10, 100};
    const double select[5] = {1, 1, 1, 1, 1};
    vfirAccumulate(x, 5, x, taps, 1, 3, select, 0);
    EXPECT_EQ(Vec(x, x + 5), (Vec{2, 44, 1288, 34576, 949152}));

    // Out is Bank: Out[0] = 1 + 1*1 becomes tap 0 of the next output.
    double bankAndOut[2] = {1, 5};
    const double one[2] = {1, 1};
    vfirAccumulate(bankAndOut, 2, one, bankAndOut, 1, 1, one, 0);
    EXPECT_EQ(Vec(bankAndOut, bankAndOut + 2), (Vec{2, 7}));
}

// A Bank of 2^31 - 1 taps (A = 1), reserved but not allocated: only its
// last page can be read.  At Shift = 2^31 - 1 output i's convolution sample
// is i + 2^31 - 1, past the 32-bit range from output 1 on, and its terms
// read taps K-1 down to K-(N-1-i), so every output but the last has terms.
// Tap K-d holds d, so Out[i] = sum over j > i of Signal[j] * (j - i).
TEST(Vfir, LargestShiftReachesTheLastTapsOfTheLargestBank)
{
    const std::int32_t K = int32Max;
    const std::size_t bytes = static_cast<std::size_t>(K) * sizeof(double);
    void* const reserved =
        mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(reserved, MAP_FAILED);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t lastPage = (bytes - 1) / page * page;
    ASSERT_EQ(mprotect(static_cast<char*>(reserved) + lastPage, bytes - lastPage,
                       PROT_READ | PROT_WRITE),
              0);
    double* const bank = static_cast<double*>(reserved);
    for (std::int32_t d = 1; d <= 8; ++d)
        bank[K - d] = d;

    const double signal[4] = {1, 2, 4, 8};
    const double select[4] = {1, 1, 1, 1};
    using Kernel = VfirStatus (*)(double*, std::int32_t, const double*, const double*,
                                  std::int32_t, std::int32_t, const double*, std::int32_t);
    const std::pair<const char*, Kernel> kernels[] = {{"vfirAccumulate", vfirAccumulate},
                                                      {"plain loop", vfirAccumulatePlain}};
    for (const auto& [name, kernel] : kernels) {
        double out[4] = {0, 0, 0, 0};
        EXPECT_EQ(kernel(out, 4, signal, bank, 1, K, select, int32Max), VfirStatus::complete);
        EXPECT_EQ(Vec(out, out + 4), (Vec{34, 20, 8, 0})) << name;
    }
    munmap(reserved, bytes);
}

TEST(Vfir, SelectorOverwrittenOutOfRangeStopsTheCall)
{
    // Out is Select; after the first term Select[0] = 2 names no row.
    double outAndSelect[2] = {1, 1};
    const double signal[2] = {1, 1};
    const double bank[2] = {1, 1};
    EXPECT_EQ(vfirAccumulate(outAndSelect, 2, signal, bank, 1, 2, outAndSelect, 1),
              VfirStatus::selectorOutOfRange);
    EXPECT_EQ(outAndSelect[0], 2);
    EXPECT_EQ(outAndSelect[1], 1);
}

// The check a caller makes before the kernel, against namesRow one selector
// at a time: every awkward value at every position of every length up to
// three blocks of eight, among selectors that name rows, in an array that
// ends right before a page that cannot be read; and the plain check, which
// the 32-bit Windows build runs, alike.
TEST(Vfir, SelectorCheckAgreesWithNamesRowAtEveryPosition)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* const pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
    double* const pageEnd = reinterpret_cast<double*>(static_cast<char*>(pages) + page);
    using Check = bool (*)(const double*, std::int32_t, std::int32_t);
    const std::pair<const char*, Check> checks[] = {
        {"vfirSelectorsNameRows", vfirSelectorsNameRows},
        {"plain", vfirSelectorsNameRowsPlain}};
    for (const std::int32_t rows : {1, 2, 3, 8, int32Max}) {
        for (const double value : kernel_test::awkwardSelectors(rows).values) {
            for (std::int32_t n = 0; n <= 25; ++n) {
                double* const select = pageEnd - n;
                for (std::int32_t at = 0; at < n; ++at) {
                    for (std::int32_t i = 0; i < n; ++i)
                        select[i] = 1 + i % rows;
                    select[at] = value;
                    for (const auto& [name, check] : checks)
                        EXPECT_EQ(check(select, n, rows), kernels::namesRow(value, rows))
                            << name << " A=" << rows << " value=" << value << " n=" << n
                            << " at=" << at;
                }
                for (std::int32_t i = 0; i < n; ++i)
                    select[i] = rows;
                for (const auto& [name, check] : checks)
                    EXPECT_TRUE(check(select, n, rows)) << name << " n=" << n;
            }
        }
    }
    munmap(pages, 2 * page);
}

// ---------------------------------------------------------------- rsum

// The three phases as written, valid for N >= 1, 0 <= Ahead < Width <= N.
Vec rsumPhases(const Vec& signal, std::int32_t N, std::int32_t width, std::int32_t ahead)
{
    Vec out(static_cast<std::size_t>(N), std::nan(""));
    out[0] = +0.0;
    for (std::int32_t j = 0; j <= ahead; ++j)
        out[0] = out[0] + signal[j];
    std::int32_t i = 1;
    for (; i < width - ahead; ++i)
        out[i] = out[i - 1] + signal[i + ahead];
    for (; i < N - ahead; ++i) {
        const double entered = out[i - 1] + signal[i + ahead];
        out[i] = entered - signal[i + ahead - width];
    }
    for (; i < N; ++i)
        out[i] = out[i - 1] - signal[i + ahead - width];
    return out;
}

// Any Width >= 1 and Ahead: the recursion as defined, one output at a time
// (tests/reference_model.hpp).
Vec rsumRecursion(const Vec& signal, std::int32_t N, std::int32_t width, std::int32_t ahead)
{
    Vec out(static_cast<std::size_t>(N));
    reference::rsum(out.data(), N, signal.data(), width, ahead);
    return out;
}

// The window sum itself, exact for small integers.
Vec rsumWindows(const Vec& signal, std::int32_t N, std::int32_t width, std::int32_t ahead)
{
    Vec out(static_cast<std::size_t>(N));
    for (std::int64_t i = 0; i < N; ++i) {
        const std::int64_t a = std::max<std::int64_t>(0, i + ahead - width + 1);
        const std::int64_t b = std::min<std::int64_t>(N - 1, i + ahead);
        double sum = +0.0;
        for (std::int64_t j = a; j <= b; ++j)
            sum += signal[j];
        out[i] = sum;
    }
    return out;
}

Vec runRsum(const Vec& signal, std::int32_t N, std::int32_t width, std::int32_t ahead)
{
    Vec out(static_cast<std::size_t>(N), std::nan(""));
    rsumWindowSums(out.data(), N, signal.data(), width, ahead);
    return out;
}

// Width and Ahead anywhere, the ends of the 32-bit range included.
std::int32_t randomScalar(std::mt19937_64& rng, std::int32_t N, bool isWidth)
{
    const int which = std::uniform_int_distribution<int>(0, 99)(rng);
    if (which < 8)
        return int32Max;
    if (which < 14)
        return isWidth ? 1 : int32Min;
    if (which < 18)
        return isWidth ? int32Max - 1 : -int32Max;
    return std::uniform_int_distribution<std::int32_t>(isWidth ? 1 : -N - 3, N + 3)(rng);
}

TEST(Rsum, MatchesThePhasesWithinLimits)
{
    std::mt19937_64 rng(5);
    for (int trial = 0; trial < 3000; ++trial) {
        const auto N = std::uniform_int_distribution<std::int32_t>(1, 400)(rng);
        const auto width = std::uniform_int_distribution<std::int32_t>(1, N)(rng);
        const auto ahead = std::uniform_int_distribution<std::int32_t>(0, width - 1)(rng);
        const Vec signal = randomValues(rng, static_cast<std::size_t>(N));
        ASSERT_TRUE(identical(runRsum(signal, N, width, ahead), rsumPhases(signal, N, width, ahead)))
            << "N=" << N << " Width=" << width << " Ahead=" << ahead;
    }
}

TEST(Rsum, MatchesTheRecursionAndTheWindowSumsEverywhere)
{
    std::mt19937_64 rng(6);
    for (int trial = 0; trial < 3000; ++trial) {
        const auto N = std::uniform_int_distribution<std::int32_t>(0, 200)(rng);
        const std::int32_t width = randomScalar(rng, N, true);
        const std::int32_t ahead = randomScalar(rng, N, false);
        const Vec doubles = randomValues(rng, static_cast<std::size_t>(N));
        const Vec integers = randomIntegers(rng, static_cast<std::size_t>(N));
        ASSERT_TRUE(identical(runRsum(doubles, N, width, ahead),
                              rsumRecursion(doubles, N, width, ahead)))
            << "N=" << N << " Width=" << width << " Ahead=" << ahead;
        ASSERT_TRUE(identical(runRsum(integers, N, width, ahead),
                              rsumWindows(integers, N, width, ahead)))
            << "N=" << N << " Width=" << width << " Ahead=" << ahead;
    }
}

TEST(Rsum, WritesOnlyOutAndReadsOnlyTheFirstNSamples)
{
    std::mt19937_64 rng(7);
    const double guard = -7.25;
    for (int trial = 0; trial < 500; ++trial) {
        const auto N = std::uniform_int_distribution<std::int32_t>(0, 100)(rng);
        const std::int32_t width = randomScalar(rng, N, true);
        const std::int32_t ahead = randomScalar(rng, N, false);
        Vec signal = randomIntegers(rng, static_cast<std::size_t>(N) + 8);
        for (std::size_t j = static_cast<std::size_t>(N); j < signal.size(); ++j)
            signal[j] = std::nan("");  // reading past N would show
        const Vec signalBefore = signal;
        Vec block(static_cast<std::size_t>(N) + 16, guard);
        rsumWindowSums(block.data() + 8, N, signal.data(), width, ahead);
        const Vec expected = rsumWindows(signal, N, width, ahead);
        ASSERT_TRUE(identical(Vec(block.begin() + 8, block.begin() + 8 + N), expected))
            << "N=" << N << " Width=" << width << " Ahead=" << ahead;
        for (std::size_t g = 0; g < 8; ++g) {
            ASSERT_EQ(block[g], guard);
            ASSERT_EQ(block[static_cast<std::size_t>(N) + 8 + g], guard);
        }
        ASSERT_TRUE(identical(signal, signalBefore));
    }
}

TEST(Rsum, EmptyOutReadsAndWritesNothing)
{
    rsumWindowSums(nullptr, 0, nullptr, 3, 1);
    rsumWindowSums(nullptr, -5, nullptr, 3, 1);
}

TEST(Rsum, ErrorsOfTheRecursionPersist)
{
    // A sample absorbed by a large one stays lost; NaN never leaves.
    EXPECT_TRUE(identical(runRsum({1e16, 1, 1, 1, 1, 1}, 6, 2, 0), (Vec{1e16, 1e16, 0, 0, 0, 0})));
    const Vec withNan = runRsum({1, std::nan(""), 4, 8, 16, 32}, 6, 2, 0);
    EXPECT_EQ(withNan[0], 1);
    for (std::size_t i = 1; i < withNan.size(); ++i)
        EXPECT_TRUE(std::isnan(withNan[i]));
}

// ---------------------------------------------------------------- conversion

// The platform's truncation of a double to a 32-bit integer at both ends of
// the range: a value whose truncation fits gives it, anything else gives
// -2^31.  Each value goes through a volatile, so the conversion the build
// compiles is the one that runs, not a constant the compiler folded.  A
// range test that lets 2^31 through shows on ARM64, whose conversion
// saturates to 2^31 - 1; on x86-64 the processor's answer is -2^31 anyway,
// and the sanitized build's float-cast-overflow check reports it.
TEST(Conversion, ToInt32TruncatedAtTheEndsOfTheRange)
{
    const double two31 = 2147483648.0;
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double value;
        std::int32_t expected;
    };
    const Row rows[] = {
        {two31, int32Min},
        {std::nextafter(two31, 0.0), int32Max},
        {two31 - 1, int32Max},
        {std::nextafter(two31, inf), int32Min},
        {2 * two31, int32Min},
        {-two31, int32Min},
        {std::nextafter(-two31, -inf), int32Min},
        {std::nextafter(-two31 - 1, 0.0), int32Min},
        {-two31 - 1, int32Min},
        {-two31 + 1, -int32Max},
        {std::nextafter(-two31 + 1, 0.0), -int32Max + 1},
        {-2.9, -2},
        {-0.0, 0},
        {2.9, 2},
        {inf, int32Min},
        {-inf, int32Min},
        {std::numeric_limits<double>::quiet_NaN(), int32Min},
    };
    for (const Row& r : rows) {
        volatile double value = r.value;
        EXPECT_EQ(platform::toInt32Truncated(value), r.expected)
            << std::hexfloat << r.value << std::defaultfloat << " = " << std::setprecision(17)
            << r.value;
    }
}

}  // namespace
