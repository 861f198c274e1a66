// The x87 unit as the Windows test host sees it: its control word, whether
// its register stack is empty, and the reference loops that give the
// plug-ins' results for each way of doing their arithmetic.
#ifndef TESTS_WIN32_X87_HPP
#define TESTS_WIN32_X87_HPP

#include <cstdint>
#include <vector>

#include "gateway_cases.hpp"

namespace x87 {

// All exceptions masked, round to nearest; precision 53 or 64 bits, or 24
// bits, as some graphics and audio libraries leave it set in a thread.
constexpr std::uint16_t doublePrecision = 0x027F;
constexpr std::uint16_t extendedPrecision = 0x037F;
constexpr std::uint16_t singlePrecision = 0x007F;

inline std::uint16_t controlWord()
{
    std::uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

inline void setControlWord(std::uint16_t word)
{
    __asm__ volatile("fldcw %0" : : "m"(word) : "memory");
}

// Every register tagged empty: a callee that returns with values left on the
// stack (an asm statement that pops less than it claims, say) shows here.
inline bool stackEmpty()
{
    struct {
        std::uint32_t control, status, tag, rest[4];
    } environment;
    __asm__ volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment) : : "memory");
    return (environment.tag & 0xFFFF) == 0xFFFF;
}

// How a reference loop does the plug-ins' arithmetic.
enum class Arithmetic {
    // IEEE double, every operation rounded to double (this host's SSE2
    // doubles): the 64-bit Linux deliverable's results.
    ieeeDouble,
    // x87 at the control word's precision, each term's or output's result
    // stored to a double in memory and read back: the 32-bit deliverable.
    x87StoredEachTime,
    // x87, the running sum carried in a register across terms and outputs
    // and rounded only when it is finally stored: what the 32-bit
    // deliverable must not do.
    x87KeptInRegister,
};

// Out after k__vfir(Out, Signal, Bank, Select, Shift), from the arguments'
// values.  Within the kernel's limits, with whole-number selectors.
std::vector<double> vfirReference(Arithmetic arithmetic, const std::vector<cases::ArgumentArray>& args);

// Out after k__vfir(Out, Signal, Bank, Select, Shift) on x87 with each
// term stored, at the control word's precision, for any selectors in
// [1, A]: the element index of tap k is k*A + (Select - 1) summed in the
// x87 unit, truncated, and held inside tap k's column [k*A, k*A + A - 1].
// Bank by pointer, so that a Bank too large to copy can be shared.  Also
// counts the terms whose truncated sum lay outside the column.
std::vector<double> vfirClampedReference(std::vector<double> out, const double* signal,
                                         const double* bank, int rows, int taps,
                                         const double* select, int shift, int& clamped);

// Out after k__rsum(Out, Signal, Width, Ahead, 1) with Out a column;
// 0 <= Ahead < Width <= N.
std::vector<double> rsumReference(Arithmetic arithmetic, const std::vector<cases::ArgumentArray>& args);

}  // namespace x87

#endif
