// The AVX2 decision from the register values alone, for processors and
// operating systems this machine is not: a highest basic leaf below 7 whose
// answer to leaf 7 looks like AVX2, an OS that has not enabled the YMM
// state, and the rest.
#include <gtest/gtest.h>

#include <cstdint>

#include "cpu_features.hpp"

namespace {

using platform::Avx2Readings;

constexpr std::uint32_t osxsave = 1u << 27;
constexpr std::uint32_t avx = 1u << 28;
constexpr std::uint32_t xmm = 1u << 1;
constexpr std::uint32_t ymm = 1u << 2;
constexpr std::uint32_t avx2 = 1u << 5;
// What a processor with AVX2 reports, an OS saving the x87, SSE and AVX
// states.
constexpr std::uint32_t leaf1Ecx = 0x7ffafbffu;
constexpr std::uint32_t xcr0 = 0x7u;
constexpr std::uint32_t leaf7Ebx = 0x029c6fbfu;
// Leaf 4's EBX with 64-byte lines, which a processor whose highest leaf is
// 4 may give for leaf 7: bit 5 is set.
constexpr std::uint32_t leaf4Ebx = 0x01c0003fu;

struct Row {
    const char* name;
    Avx2Readings readings;  // highest leaf, leaf 1 ECX, XCR0, leaf 7 EBX
    bool usable;
};

const Row rows[] = {
    {"AVX2, OS saves both states", {13, leaf1Ecx, xcr0, leaf7Ebx}, true},
    {"highest leaf exactly 7", {7, leaf1Ecx, xcr0, leaf7Ebx}, true},
    {"only the bits that matter", {7, osxsave | avx, xmm | ymm, avx2}, true},
    {"highest leaf 4, leaf 4's data for leaf 7", {4, leaf1Ecx, xcr0, leaf4Ebx}, false},
    {"highest leaf 6, leaf 7 looks like AVX2", {6, leaf1Ecx, xcr0, leaf7Ebx}, false},
    {"highest leaf 1", {1, leaf1Ecx, xcr0, leaf7Ebx}, false},
    {"highest leaf 0, leaf 1 looks like AVX", {0, leaf1Ecx, xcr0, leaf7Ebx}, false},
    {"no AVX2", {13, leaf1Ecx, xcr0, leaf7Ebx & ~avx2}, false},
    {"no AVX", {13, leaf1Ecx & ~avx, xcr0, leaf7Ebx}, false},
    {"no OSXSAVE", {13, leaf1Ecx & ~osxsave, xcr0, leaf7Ebx}, false},
    {"no OSXSAVE, XCR0 left unread", {13, leaf1Ecx & ~osxsave, 0, leaf7Ebx}, false},
    {"XCR0 without the YMM state", {13, leaf1Ecx, xcr0 & ~ymm, leaf7Ebx}, false},
    {"XCR0 without the XMM state", {13, leaf1Ecx, xcr0 & ~xmm, leaf7Ebx}, false},
    {"XCR0 with the x87 state only", {13, leaf1Ecx, 0x1u, leaf7Ebx}, false},
    {"XCR0 with AVX-512 states too", {13, leaf1Ecx, 0xe7u, leaf7Ebx}, true},
    {"nothing reported", {0, 0, 0, 0}, false},
};

TEST(Avx2Usable, FromRegisterValues)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::avx2Usable(row.readings), row.usable);
    }
}

// The check as the plug-ins make it, on this processor, against the
// compiler's run-time library, which the tests may use and the plug-ins
// may not.
TEST(CpuHasAvx2, AgreesWithCompilerRuntime)
{
    EXPECT_EQ(platform::cpuHasAvx2(), __builtin_cpu_supports("avx2") != 0);
}

}  // namespace
