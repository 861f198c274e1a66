// The path an ordinary call of vfirAccumulate should take, read from this
// platform's table of paths (paths.hpp): where Out shares storage with
// nothing the call reads, the widest path that vfirPathFor may take and this
// processor runs; where the call is too small to repay asking the
// processor, the widest of those that need no asking.  Shared by the
// kernel tests and the macOS builds' probe (macos/vfir_path_probe.cpp),
// which has no standard library beyond its few headers.
#ifndef WIDEST_VFIR_PATH_HPP
#define WIDEST_VFIR_PATH_HPP

#include "vfir_paths.hpp"

namespace widest_vfir_path {

// Whether the table goes from the definition up: the plain loop first, each
// path that vfirPathFor may take at least as wide as the ones before it.
// Of two as wide the later is then the one to take (registers after plain).
inline bool tableGoesFromTheDefinitionUp()
{
    int lanes = 1;
    for (const VfirPathEntry& p : vfirPaths) {
        if (!p.chosen)
            continue;
        if (p.lanes < lanes)
            return false;
        lanes = p.lanes;
    }
    return vfirPaths[0].path == VfirPath::plain;
}

// The widest path of the table that vfirPathFor may take and that `usable`
// allows.
template <class Usable>
VfirPath widestChosenPath(Usable usable)
{
    const VfirPathEntry* widest = &vfirPaths[0];
    for (const VfirPathEntry& p : vfirPaths)
        if (p.chosen && usable(p) && p.lanes >= widest->lanes)
            widest = &p;
    return widest->path;
}

// For calls that ask the processor and for those too small to.
inline VfirPath widestRunningHere()
{
    return widestChosenPath([](const VfirPathEntry& p) { return p.runsHere(); });
}

inline VfirPath widestWithoutAsking()
{
    return widestChosenPath(
        [](const VfirPathEntry& p) { return p.runsHere == kernels::onAnyProcessor; });
}

}  // namespace widest_vfir_path

#endif
