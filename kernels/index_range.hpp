// Index arithmetic of the kernels: positions combined with a Shift, Width or
// Ahead are 64-bit, so that no such sum can overflow, and bounds are clamped
// to the range of outputs or samples they index.
#ifndef INDEX_RANGE_HPP
#define INDEX_RANGE_HPP

#include <cstdint>

namespace kernels {

using Index = std::int64_t;

inline Index clampToRange(Index value, Index lo, Index hi)
{
    return value < lo ? lo : value > hi ? hi : value;
}

// The signal indices first .. last of output i's terms: the window of
// `taps` samples ending at sample i + shift, cut to the signal's 0 .. n-1.
// It serves both kernels (k__vfir's taps, k__rsum's window of Width samples
// ending Ahead samples on).  Empty when first > last; first lies in 0 .. n
// and last in -1 .. n-1, and both move up by one from one output to the
// next, so the terms of outputs a .. b read from termRange(a).first to
// termRange(b).last.
struct TermRange {
    Index first, last;
    bool empty() const { return first > last; }
};

// Output i's window before it is cut: i + shift - taps + 1 .. i + shift.
inline TermRange uncutWindow(Index i, Index shift, Index taps)
{
    return {i + shift - taps + 1, i + shift};
}

inline TermRange termRange(Index i, Index shift, Index taps, Index n)
{
    const TermRange window = uncutWindow(i, shift, taps);
    return {clampToRange(window.first, 0, n), clampToRange(window.last, -1, n - 1)};
}

}  // namespace kernels

#endif
