// What the x86-64 processor running this call offers beyond SSE2, asked
// with cpuid and xgetbv.  No library, no constructor, no cached answer:
// each call that wants to know asks again.  A hypervisor may trap cpuid
// (about 0.9 us each on the machine the benchmarks ran on), so the check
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

// AVX2 instructions may run: the processor has AVX and AVX2 (leaf 1 ECX
// bit 28, leaf 7 EBX bit 5), and the OS has enabled xgetbv (leaf 1 ECX
// bit 27, OSXSAVE) and saves the SSE and AVX states (XCR0 bits 1 and 2).
// Leaf 7 is asked without reading the highest leaf from leaf 0 first: a
// processor that reports AVX and OSXSAVE implements leaf 7 (and the XSAVE
// leaf 13 beyond it), so at most two cpuid instructions run.
inline bool cpuHasAvx2()
{
    const std::uint32_t leaf1 = cpuid(1, 0).ecx;
    const bool osxsave = (leaf1 >> 27) & 1u;
    const bool avx = (leaf1 >> 28) & 1u;
    if (!osxsave || !avx)
        return false;
    if ((xcr0Low() & 0x6u) != 0x6u)
        return false;
    return (cpuid(7, 0).ebx >> 5) & 1u;
}

}  // namespace platform

#endif
