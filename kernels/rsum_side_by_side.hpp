// Several running sums over whole windows, their recursions interleaved in
// one loop.  Each recursion is one chain of dependent operations, two per
// output (add the entering sample, then subtract the leaving one), so a
// single call waits on the latency of every operation; independent chains
// formed side by side overlap those latencies without changing the order of
// operations within any of them.
//
// Chain c gives exactly the first `outputs` outputs of
//
//     rsumWindowSums(Out, outputs + width - 1, Signal[c], width, width - 1)
//
// the outputs whose windows lie whole in the call: Out[c][0] is
// ((+0.0 + S[0]) + S[1]) + ... + S[width-1] in ascending order, and each
// later output i is (Out[c][i-1] + S[i+width-1]) - S[i-1], every operation
// rounded to double and each addition with the running sum as its first
// operand (platform::addToSum), as the kernel's register path forms them.
// The sums are carried in registers, which is exact only where the
// platform's working type is double (rsumSideBySideExact): on x87 a
// register keeps excess precision that only the store into Out removes.
//
// The caller guarantees rsumSideBySideExact, outputs >= 1, width >= 1, each Signal[c] holding
// outputs + width - 1 samples, and no Out[c] overlapping another or any
// Signal.
#ifndef RSUM_SIDE_BY_SIDE_HPP
#define RSUM_SIDE_BY_SIDE_HPP

#include <cstddef>
#include <type_traits>
#include <utility>

#include "index_range.hpp"
#include "platform.hpp"

namespace kernels {

// Whether a sum held in a register is the double that the kernel stores.
constexpr bool rsumSideBySideExact = std::is_same<platform::Working, double>::value;

namespace sideBySide {

// One operation of every chain, in ascending chain order; the chain index
// is a constant, so each sum stays in a register of its own.
template <std::size_t... C, class Step>
inline void forEachChain(std::index_sequence<C...>, Step step)
{
    (step(std::integral_constant<std::size_t, C>{}), ...);
}

}  // namespace sideBySide

template <std::size_t Chains>
void rsumFullWindowsSideBySide(double* const (&Out)[Chains], const double* const (&Signal)[Chains],
                               Index outputs, Index width)
{
    const auto chains = std::make_index_sequence<Chains>{};
    // Local copies: stores into Out cannot reach them, so the pointers and
    // sums stay in registers across those stores.
    double* out[Chains];
    const double* signal[Chains];
    double sum[Chains];
    sideBySide::forEachChain(chains, [&](auto c) {
        out[c] = Out[c];
        signal[c] = Signal[c];
        sum[c] = +0.0;
    });
    for (Index j = 0; j < width; ++j)
        sideBySide::forEachChain(chains,
                                 [&](auto c) { sum[c] = platform::addToSum(sum[c], signal[c][j]); });
    sideBySide::forEachChain(chains, [&](auto c) { out[c][0] = sum[c]; });
    for (Index i = 1; i < outputs; ++i)
        sideBySide::forEachChain(chains, [&](auto c) {
            sum[c] = platform::addToSum(sum[c], signal[c][i + width - 1]) - signal[c][i - 1];
            out[c][i] = sum[c];
        });
}

}  // namespace kernels

#endif
