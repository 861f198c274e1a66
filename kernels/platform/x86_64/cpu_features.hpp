// What the x86-64 processor running this call offers beyond SSE2, asked
// with cpuid and xgetbv.  No library, no constructor, no cached answer:
// each call that wants to know asks again.  A hypervisor may trap cpuid
// (about 1 to 1.3 us each on the machine the benchmarks ran on), so the check
// uses as few as it can and callers ask only when the answer can pay.
#ifndef CPU_FEATURES_HPP
#define CPU_FEATURES_HPP

#include <cstdint>

namespace platform {

struct CpuidRegisters {
    std::uint32_t eax, ebx, ecx, edx;
};

inline CpuidRegisters cpuid(std::uint32_t leaf, std::uint32_t subleaf)
{
    CpuidRegisters r;
    __asm__ volatile("cpuid"
                     : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx), "=d"(r.edx)
                     : "a"(leaf), "c"(subleaf));
    return r;
}

// The low word of extended control register 0: which register states the
// OS saves on a context switch.
inline std::uint32_t xcr0Low()
{
    std::uint32_t low, high;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return low;
}

// What the processor and the OS report about AVX2, as cpuHasAvx2 reads it:
// leaf 0 EAX (the highest basic leaf), leaf 1 ECX, the low word of XCR0
// and leaf 7 EBX (subleaf 0).  A reading the processor may not be asked for
// is left 0.
struct Avx2Readings {
    std::uint32_t maxBasicLeaf;
    std::uint32_t leaf1Ecx;
    std::uint32_t xcr0Low;
    std::uint32_t leaf7Ebx;
};

constexpr std::uint32_t osxsaveBit = 1u << 27;  // leaf 1 ECX: xgetbv enabled
constexpr std::uint32_t avxBit = 1u << 28;      // leaf 1 ECX
constexpr std::uint32_t sseAndAvxStates = 0x6u;  // XCR0 bits 1 (XMM) and 2 (YMM)
constexpr std::uint32_t avx2Bit = 1u << 5;      // leaf 7 EBX

// AVX2 instructions may run: the processor has AVX and AVX2, and the OS
// has enabled xgetbv and saves the SSE and AVX states.  A leaf above the
// highest basic leaf proves nothing: many processors and hypervisors answer
// it with the highest leaf's data, whose bit 5 may well be set (leaf 4's
// EBX holds the cache line size less one), so leaf 7 counts only where the
// highest leaf is at least 7.  Likewise XCR0 counts only with OSXSAVE.
constexpr bool avx2Usable(const Avx2Readings& r)
{
    if (r.maxBasicLeaf < 7)
        return false;
    if ((r.leaf1Ecx & (osxsaveBit | avxBit)) != (osxsaveBit | avxBit))
        return false;
    if ((r.xcr0Low & sseAndAvxStates) != sseAndAvxStates)
        return false;
    return (r.leaf7Ebx & avx2Bit) != 0;
}

// avx2Usable on this processor.  Each reading is made only where it is
// defined: leaf 1 and leaf 7 only up to the highest leaf, xgetbv (which
// faults where the OS has not enabled it) only with OSXSAVE.  Three cpuid
// instructions on a processor with leaf 7.
inline bool cpuHasAvx2()
{
    Avx2Readings r{};
    r.maxBasicLeaf = cpuid(0, 0).eax;
    if (r.maxBasicLeaf >= 1)
        r.leaf1Ecx = cpuid(1, 0).ecx;
    if (r.leaf1Ecx & osxsaveBit)
        r.xcr0Low = xcr0Low();
    if (r.maxBasicLeaf >= 7)
        r.leaf7Ebx = cpuid(7, 0).ebx;
    return avx2Usable(r);
}

}  // namespace platform

#endif
