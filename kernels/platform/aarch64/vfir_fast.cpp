// The paths of vfirAccumulate on ARM64 (paths.hpp) and the choice among
// them: the plain loop where Out shares storage with what the call reads,
// else the NEON path, blocks of body outputs in two-lane vectors on the
// shared block loop (../../vector_blocks.hpp), walked through the outputs
// by vfir_blocks.hpp, which says what every path keeps of the plain loop's
// arithmetic.  NEON rounds every operation of every lane to double, and
// each product is rounded before it is added (neon_ops.hpp).
#include <arm_neon.h>

#include <cstdint>

#include "neon_ops.hpp"
#include "platform.hpp"
#include "vector_blocks.hpp"
#include "vfir_blocks.hpp"
#include "vfir_paths.hpp"

namespace {

using namespace vfir_blocks;

constexpr int neonBlockSize = 8;

// The selectors of V vectors, two to a vector.
template <int V>
struct Selectors {
    float64x2_t v[V];
};

template <int V>
inline Selectors<V> selectorsAt(const double* select)
{
    Selectors<V> s;
    for (int v = 0; v < V; ++v)
        s.v[v] = vld1q_f64(select + 2 * v);
    return s;
}

// All of them name a row of a Bank with `rows` rows.
template <int V>
inline bool allNameRows(std::int32_t rows, const Selectors<V>& s)
{
    uint64x2_t named = neon::namesRowLanes(s.v[0], rows);
    for (int v = 1; v < V; ++v)
        named = vandq_u64(named, neon::namesRowLanes(s.v[v], rows));
    return neon::allLanes(named);
}

// All of them hold the value of the first (and so name the same row).
template <int V>
inline bool allSame(const Selectors<V>& s)
{
    const float64x2_t first = vdupq_laneq_f64(s.v[0], 0);
    uint64x2_t same = vceqq_f64(s.v[0], first);
    for (int v = 1; v < V; ++v)
        same = vandq_u64(same, vceqq_f64(s.v[v], first));
    return neon::allLanes(same);
}

// Two rows: column k of Bank, tap k of both rows, is two contiguous
// doubles.  Each lane takes the second row's tap where its selector names
// the second row, by a bit select on a mask of all bits there.  A selector
// that names a row of two lies in [1, 2], where select - 1.0 is exact, so
// its rowBase is 1 exactly where select >= 2.0.
template <int V>
struct TwoRowBankTaps {
    const double* bank;
    uint64x2_t takesSecond[V];
    TwoRowBankTaps(const Call& c, const Selectors<V>& s) : bank(c.bank)
    {
        for (int v = 0; v < V; ++v)
            takesSecond[v] = vcgeq_f64(s.v[v], vdupq_n_f64(2.0));
    }
    struct Column {
        float64x2_t first, second;
    };
    Column column(Index tap) const
    {
        const float64x2_t both = vld1q_f64(bank + tap);
        return {vdupq_laneq_f64(both, 0), vdupq_laneq_f64(both, 1)};
    }
    float64x2_t lane(Column column, int v) const
    {
        return vbslq_f64(takesSecond[v], column.second, column.first);
    }
};

// Any rows: each lane's tap loaded from its own row.  The caller has
// checked that every selector names a row, so no selector outside [1, A]
// is ever converted.
template <int V>
struct EachRowTaps {
    const double* rows[2 * V];
    EachRowTaps(const Call& c, Index i)
    {
        for (int l = 0; l < 2 * V; ++l)
            rows[l] = rowStart(c, c.select[i + l]);
    }
    Index column(Index tap) const { return tap; }
    float64x2_t lane(Index tap, int v) const
    {
        return vld1q_lane_f64(rows[2 * v + 1] + tap, vld1q_dup_f64(rows[2 * v] + tap), 1);
    }
};

template <int V>
inline bool neonBlock(const Call& c, Index i)
{
    const Selectors<V> s = selectorsAt<V>(c.select + i);
    // Checked first, so that no selector outside [1, A] is ever converted.
    if (!allNameRows(c.rows, s))
        return false;
    if (allSame(s))
        vectorOutputs<neon::Ops, V>(c, i, OneRowTaps<neon::Ops>{rowStart(c, c.select[i])});
    else if (c.rows == 2)
        vectorOutputs<neon::Ops, V>(c, i, TwoRowBankTaps<V>(c, s));
    else
        vectorOutputs<neon::Ops, V>(c, i, EachRowTaps<V>(c, i));
    return true;
}

// The neon path's body, outputs i .. end-1, advancing i past each block
// done: blocks of eight, then one of four and one of two where they fit;
// false, with i at the failing block, on a bad selector.
bool neonBody(const Call& c, Index& i, Index end)
{
    return accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return neonBlock<4>(call, at); },
               neonBlockSize) &&
           accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return neonBlock<2>(call, at); }, 4) &&
           accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return neonBlock<1>(call, at); }, 2);
}

}  // namespace

bool vfirSelectorsNameRowsFast(const double* Select, std::int32_t N, std::int32_t A)
{
    return vfirSelectorsNameRowsPlain(Select, N, A);
}

VfirPath vfirPathFor(const double* Out, std::int32_t N, const double* Signal, const double* Bank,
                     std::int32_t A, std::int32_t K, const double* Select, std::int32_t Shift)
{
    return outOverlapsInputsRead(Out, N, Signal, Bank, A, K, Select, Shift) ? VfirPath::plain
                                                                            : VfirPath::neon;
}

std::optional<VfirStatus> vfirAccumulateOnPath(VfirPath path, double* Out, std::int32_t N,
                                               const double* Signal, const double* Bank,
                                               std::int32_t A, std::int32_t K,
                                               const double* Select, std::int32_t Shift)
{
    const Call c{Out, N, Signal, Bank, A, K, Select, Shift};
    switch (path) {
    case VfirPath::plain:
        return vfirAccumulatePlain(Out, N, Signal, Bank, A, K, Select, Shift);
    case VfirPath::registers:
        return accumulate(c, registersBlock, registersBlockSize);
    case VfirPath::neon:
        return accumulateWith(c, [&](Index& i, Index end) { return neonBody(c, i, end); });
    }
    return std::nullopt;
}
