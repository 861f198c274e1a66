// The row of a platform's table of paths (kernels/platform/<arithmetic>/
// paths.hpp).  Each platform names its own paths in its own enums, so a
// path that only another platform has does not compile here, and lists
// every one of them, in the enum's order, in its tables: the choice, the
// tests, the contraction check and the benchmark read those tables and
// nothing else.
#ifndef PATH_ENTRY_HPP
#define PATH_ENTRY_HPP

#include <cstddef>

// The ways vfirAccumulate and rsumWindowSums can run on this platform.
enum class VfirPath;
enum class RsumPath;

struct VfirPathEntry {
    VfirPath path;
    const char* name;
    int lanes;           // outputs side by side in one vector register (1: none)
    bool chosen;         // vfirPathFor may take it; else it is kept to be forced
    bool (*runsHere)();  // this processor and its OS can run it, asked anew each time
};

struct RsumPathEntry {
    RsumPath path;
    const char* name;
};

namespace kernels {

// runsHere of a path that needs nothing beyond the platform's baseline.
inline bool onAnyProcessor()
{
    return true;
}

// Whether table[k] holds the k-th enumerator for every k: the benchmark and
// its report number paths by their place in the table.
template <class Entry, std::size_t n>
constexpr bool inEnumOrder(const Entry (&table)[n])
{
    for (std::size_t k = 0; k < n; ++k)
        if (static_cast<std::size_t>(table[k].path) != k)
            return false;
    return true;
}

}  // namespace kernels

#endif
