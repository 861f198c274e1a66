#include "precision_cases.hpp"

#include <cmath>
#include <cstdint>
#include <set>

#include "sweep_calls.hpp"

namespace x87cases {

using cases::ArgumentArray;
using cases::column;
using cases::matrix;
using cases::row;
using cases::scalar;

namespace {

const double two32 = 4294967296.0;

}  // namespace

std::vector<PrecisionCase> precisionCases()
{
    // Bank 2x2, rows 1 10 and 2 20; 4096x2 with the same first two rows.
    const ArgumentArray twoRows = matrix(2, 2, {1, 2, 10, 20});
    std::vector<double> tall(4096 * 2, 0.0);
    tall[0] = 1, tall[1] = 2, tall[4096] = 10, tall[4097] = 20;
    const double justBelow2 = 2 - 0x1p-52;  // the double before 2

    return {
        // A single term: the product 0.3 * 0.1 is not rounded to double
        // before the sum, so its rounding error survives the cancellation.
        {"product kept in the register", Plugin::vfir,
         {row({-0.03}), row({0.3}), scalar(0.1), row({1}), scalar(0)}, {0}, {0x1.eb8p-60}, true},
        // Out[0] = ((0 + 1e16) + 1) + 1: each 1 is lost when the sum is
        // stored; kept in the register the two would add up to 1e16 + 2.
        {"each term stored", Plugin::vfir,
         {row({0, 0, 0}), row({1, 1, 1}), row({1, 1, 1e16}), row({1, 1, 1}), scalar(2)},
         {1e16, 1e16, 1e16}, {1e16, 1e16, 1e16}, true, true},

        // Element index: k*A + (Select - 1), one truncation.  Output 1's
        // tap-1 term forms 2 + (Select - 1).
        {"selector 2.5 acts as 2 at every tap", Plugin::vfir,
         {row({0, 0}), row({1, 1}), matrix(3, 2, {1, 2, 3, 10, 20, 30}), row({2.5, 2.5}),
          scalar(0)},
         {2, 22}, {2, 22}},
        // 2 + (1 - 2^-52) lies halfway between two 53-bit neighbours and
        // rounds to 3, row 2, at double precision; at 64 bits it is exact
        // and truncates to 2, row 1.  The tap-0 term stays in row 1.
        {"selector just below 2 rounds up at double precision", Plugin::vfir,
         {row({0, 0}), row({1, 1}), twoRows, row({1, justBelow2}), scalar(0)}, {1, 21}, {1, 11}},
        // 4096 + (1 - 2^-52) rounds to 4097, row 2, at 64 bits as well.
        {"selector just below 2 rounds up at both precisions", Plugin::vfir,
         {row({0, 0}), row({1, 1}), matrix(4096, 2, tall), row({1, justBelow2}), scalar(0)},
         {1, 21}, {1, 21}},
        {"selector 2^-40 below 2 stays in row 1", Plugin::vfir,
         {row({0, 0}), row({1, 1}), twoRows, row({1, 2 - 0x1p-40}), scalar(0)}, {1, 11}, {1, 11}},

        // The sliding update (Out[i-1] + entering) - leaving in one
        // register: 1e16 + 1 is not rounded before 1e16 leaves.  Kept in
        // the register across outputs, the lost 1 of output 1 would come
        // back as 2, 2, 2, 2.
        {"absorbed sample", Plugin::rsum,
         {column({0, 0, 0, 0, 0, 0}), column({1e16, 1, 1, 1, 1, 1}), scalar(2), scalar(0),
          scalar(1)},
         {1e16, 1e16, 0, 0, 0, 0}, {1e16, 1e16, 1, 1, 1, 1}, true, true},
        // Out[0] = ((0 + 1e16) + 1) + 1, stored after each sample, is 1e16;
        // then 1e16 + 5 rounds to 1e16 + 4 at double precision only.
        {"initial sum stored after each sample", Plugin::rsum,
         {column({0, 0, 0, 0, 0, 0}), column({1e16, 1, 1, 5, 5, 5}), scalar(3), scalar(2),
          scalar(1)},
         {1e16, 4, 8, 12, 7, 2}, {1e16, 5, 9, 13, 8, 3}, true, true},
    };
}

std::vector<std::string> vfirRowsAtDoubleOnly() { return {"product rounded before the sum"}; }

std::vector<std::string> rsumRowsAtDoubleOnly() { return {"absorbed sample stays lost"}; }

std::vector<cases::GatewayCase> conversionCases(Plugin plugin)
{
    const auto win32 = cases::Platform::x87;
    if (plugin == Plugin::vfir) {
        const auto call = [](double shift, std::vector<double> select = {1, 1, 1, 1, 1}) {
            return std::vector<ArgumentArray>{row({0, 0, 0, 0, 0}), row({1, 2, 4, 8, 16}),
                                          row({1, 10, 100}), row(std::move(select)),
                                          scalar(shift)};
        };
        return {
            {"Shift 1.9 acts as 1", 0, call(1.9), "", {12, 124, 248, 496, 960}, win32},
            {"Shift -0.9 acts as 0", 0, call(-0.9), "", {1, 12, 124, 248, 496}, win32},
            {"Shift 2.999 acts as 2", 0, call(2.999), "", {124, 248, 496, 960, 1600}, win32},
            // Rows 1 10 and 2 20 and 3 30: 2.5, 1.999 and 2.999 name rows
            // 2, 1 and 2 at both taps.
            {"fractional selectors at every tap", 0,
             {row({0, 0, 0}), row({1, 1, 1}), matrix(3, 2, {1, 2, 3, 10, 20, 30}),
              row({2.5, 1.999, 2.999}), scalar(0)},
             "", {2, 11, 22}, win32},
        };
    }
    const std::string fastLong = "'SumFastLong' not programmed yet.";
    const std::string bogus = "Bogus value for 'Option'.";
    const std::vector<double> method1 = {3, 7, 14, 28, 56, 48};
    const auto call = [](double option, double width = 3, double ahead = 1) {
        return std::vector<ArgumentArray>{column({0, 0, 0, 0, 0, 0}), column({1, 2, 4, 8, 16, 32}),
                                      scalar(width), scalar(ahead), scalar(option)};
    };
    return {
        {"Width 3.9 Ahead 1.9", 0, call(1, 3.9, 1.9), "", method1, win32},
        {"Width 3.5 Ahead -0.5", 0, call(1, 3.5, -0.5), "", {1, 3, 7, 14, 28, 56}, win32},
        {"Option 1.9", 0, call(1.9), "", method1, win32},
        {"Option 2.7", 0, call(2.7), fastLong, {}, win32},
        {"Option 0.99", 0, call(0.99), bogus, {}, win32},
        {"Option -0.5", 0, call(-0.5), bogus, {}, win32},
        {"Option 2^32 + 1", 0, call(two32 + 1), "", method1, win32},
        {"Option 2^33 + 1", 0, call(2 * two32 + 1), "", method1, win32},
        {"Option -2^32 + 1", 0, call(-two32 + 1), "", method1, win32},
        {"Option 2^32 + 1.5", 0, call(two32 + 1.5), "", method1, win32},
        {"Option 2^32 + 2", 0, call(two32 + 2), fastLong, {}, win32},
        {"Option 2^52 + 2", 0, call(0x1p52 + 2), fastLong, {}, win32},
        {"Option -2^32 + 2", 0, call(-two32 + 2), fastLong, {}, win32},
        // Truncated, not rounded, to 64 bits: 2^32, whose low half is 0.
        {"Option just below 2^32 + 1", 0, call(two32 + 1 - 0x1p-20), bogus, {}, win32},
        // The largest double below 2^63 keeps its low half 0xFFFFFC00.
        {"Option just below 2^63", 0, call(0x1p63 - 1024), bogus, {}, win32},
        // -2^63 converts exactly, 2^63 and beyond give the indefinite
        // integer; both have the low half 0.
        {"Option -2^63", 0, call(-0x1p63), bogus, {}, win32},
        {"Option 2^63", 0, call(0x1p63), bogus, {}, win32},
        {"Option 1e300", 0, call(1e300), bogus, {}, win32},
    };
}

std::vector<unsigned> directedRoundingWords() { return {0x077F, 0x0B7F, 0x0F7F}; }

std::vector<SweepCall> sweep()
{
    ::sweep::Values values;
    std::vector<SweepCall> calls;
    for (int n : {1, 2, 3, 5, 8, 13, 31, 64}) {
        for (int taps : {1, 2, 3, 4, 7}) {
            if (n < taps - 1)
                continue;
            for (int shift : std::set<int>{0, (taps - 1) / 2, taps - 1}) {
                for (int rows : {1, 3}) {
                    std::vector<double> select(n);
                    for (double& s : select)
                        s = 1 + values.below(rows);
                    calls.push_back(
                        {"vfir N=" + std::to_string(n) + " K=" + std::to_string(taps) +
                             " S=" + std::to_string(shift) + " A=" + std::to_string(rows),
                         Plugin::vfir,
                         {row(values.take(n)), row(values.take(n)),
                          matrix(rows, taps, values.take(rows * taps)), row(select),
                          scalar(shift)}});
                }
            }
        }
        for (int width : std::set<int>{1, 2, 3, n / 2 + 1, n}) {
            if (width > n)
                continue;
            for (int ahead : std::set<int>{0, width / 2, width - 1}) {
                calls.push_back({"rsum N=" + std::to_string(n) + " Width=" +
                                     std::to_string(width) + " Ahead=" + std::to_string(ahead),
                                 Plugin::rsum,
                                 {column(std::vector<double>(n, 0.0)), column(values.take(n)),
                                  scalar(width), scalar(ahead), scalar(1)}});
            }
        }
    }
    return calls;
}

std::vector<double> largeBankTail()
{
    ::sweep::Values values;
    return values.take(4096);
}

std::vector<LargeBankCall> largeBankCalls()
{
    std::vector<LargeBankCall> calls = {
        {"A=3 K=6000000 N=1 Shift=K-1 Select=3", 3, 6000000, {0}, {1}, {3}, 6000000 - 1}};
    ::sweep::Values values;
    for (int rows : {1, 2, 3, 5, 7, 12}) {
        const int taps = largeBankElements / rows;
        for (int trial = 0; trial < 40; ++trial) {
            const int n = 1 + values.below(12);
            // Convolution samples from K-1-24 to K-1+3: every term reads
            // one of the top 40 taps.
            const int shift = taps - 1 - values.below(28) + 3;
            std::vector<double> select(n);
            for (double& s : select) {
                // Whole rows, the last row, and fractions just below the next
                // row, which round up most easily.
                const int row = 1 + values.below(rows);
                switch (values.below(4)) {
                case 0: s = row; break;
                case 1: s = rows; break;
                case 2: s = row == rows ? row : row + 1 - std::ldexp(1.0, -1 - values.below(52)); break;
                default: s = row + (row == rows ? 0.0 : 0.5); break;
                }
            }
            const int past = shift - (taps - 1);
            calls.push_back({"A=" + std::to_string(rows) + " K=" + std::to_string(taps) +
                                 " N=" + std::to_string(n) + " Shift=K-1" +
                                 (past >= 0 ? "+" : "") + std::to_string(past) + " trial " +
                                 std::to_string(trial),
                             rows, taps, values.take(n), values.take(n), select, shift});
        }
    }
    return calls;
}

}  // namespace x87cases
