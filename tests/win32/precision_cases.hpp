// The Windows test host's own tables: the calls whose results depend on the
// x87 unit (its precision, the stores that round to double, the way the
// element index is formed), more rows of this platform's integer
// conversion, and a sweep of calls checked against the reference loops.
#ifndef TESTS_WIN32_PRECISION_CASES_HPP
#define TESTS_WIN32_PRECISION_CASES_HPP

#include <string>
#include <vector>

#include "gateway_cases.hpp"

namespace x87cases {

enum class Plugin { vfir, rsum };

// One successful call and Out afterwards under each precision setting.
struct PrecisionCase {
    std::string name;
    Plugin plugin;
    std::vector<cases::ArgumentArray> args;
    std::vector<double> underDouble;    // control word 0x027F
    std::vector<double> underExtended;  // control word 0x037F
    // Whole-number selectors within the kernel's limits: the reference
    // loops must give the same two results (IEEE double for underDouble).
    bool byReference = false;
    // Under 0x037F a running sum kept in a register across terms or
    // outputs gives other values: the row proves that every term and every
    // output is stored and read back.
    bool provesStore = false;
};

std::vector<PrecisionCase> precisionCases();

// Rows of the shared tables whose results hold at double precision only.
// They are left out under 0x037F; precisionCases() holds the same calls
// with both results.
std::vector<std::string> vfirRowsAtDoubleOnly();
std::vector<std::string> rsumRowsAtDoubleOnly();

// Calls whose outcome turns on the conversions of doubles to integers
// (Shift, Width, Ahead, Option, the element index), among them more Option
// values through this platform's rule (the low 32 bits of the truncation
// to 64 bits).  Their arithmetic is exact, so they hold under every
// rounding mode the host's control word may set.
std::vector<cases::GatewayCase> conversionCases(Plugin plugin);

// Control words with the other rounding modes (down, up, toward zero) at
// 64-bit precision, under which conversionCases() run as well.
std::vector<unsigned> directedRoundingWords();

// Calls within the kernels' limits with mixed magnitudes, whose results the
// reference loops give.
struct SweepCall {
    std::string name;
    Plugin plugin;
    std::vector<cases::ArgumentArray> args;
};
std::vector<SweepCall> sweep();

// A Bank too large to copy for each call: largeBankElements doubles, the
// last of them right before a page that may not be read, viewed as A-by-K
// for several A.  Only its last largeBankTail().size() elements are read by
// the calls below; the host stores those values there.
constexpr int largeBankElements = 18000000;
std::vector<double> largeBankTail();

// A call whose terms read the top taps of the large Bank, where k*A lies
// beyond 2^24: under single precision control the sum k*A + (Select - 1)
// rounds to a multiple of 2, and the element index must still be held
// inside tap k's column.
struct LargeBankCall {
    std::string name;
    int rows, taps;  // the Bank seen as rows-by-taps, rows * taps <= largeBankElements
    std::vector<double> out, signal, select;
    int shift;
};

// First the call whose index once left the Bank: A = 3, K = 6,000,000,
// N = 1, Shift = K - 1, Select = 3, whose one term is Signal(1) times the
// Bank's last element.  Then a random sweep of N, Shift, fractional
// selectors and values over views with several A.
std::vector<LargeBankCall> largeBankCalls();

}  // namespace x87cases

#endif
