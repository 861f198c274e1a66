// Plain reference loops for both kernels, written straight from their
// formulas, over raw pointers so that storage shared between arguments is
// read exactly as the kernels must read it: every operand when its term is
// formed, after the earlier terms have been stored.  Compile with
// -ffp-contract=off so that each product is rounded before it is added.
#ifndef TESTS_REFERENCE_MODEL_HPP
#define TESTS_REFERENCE_MODEL_HPP

#include <cstdint>

namespace reference {

// a + b and a * b with a as the first operand.  On x86-64 a NaN result is
// the first operand's NaN when both are NaN, and `a + b` leaves the order to
// the compiler, so the instruction is written out: the running sum first in
// every addition, the sample first in every product.
inline double add(double a, double b)
{
#if defined(__x86_64__)
    __asm__("addsd %1, %0" : "+x"(a) : "x"(b));
    return a;
#else
    return a + b;
#endif
}

inline double multiply(double a, double b)
{
#if defined(__x86_64__)
    __asm__("mulsd %1, %0" : "+x"(a) : "x"(b));
    return a;
#else
    return a * b;
#endif
}

// Out[i] += sum over j = max(0, i+S-K+1) .. min(N-1, i+S), ascending, of
// Signal[j] * Bank(r, i+S-j), with r the row (from 1) that Select[i] names,
// re-read for every term.  Returns false, with the terms already added left
// in Out, as soon as a selector read for a term lies outside [1, A] (NaN
// included).
inline bool vfir(double* out, std::int64_t n, const double* signal, const double* bank,
                 std::int64_t a, std::int64_t k, const double* select, std::int64_t shift)
{
    if (n <= 0 || k <= 0)
        return true;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t sample = i + shift;
        std::int64_t first = sample - k + 1;
        if (first < 0)
            first = 0;
        std::int64_t last = sample;
        if (last > n - 1)
            last = n - 1;
        for (std::int64_t j = first; j <= last; ++j) {
            const double s = select[i];
            if (!(s >= 1.0 && s <= static_cast<double>(a)))
                return false;
            // Row index: Select[i] - 1.0 in double, truncated toward zero.
            const auto row = static_cast<std::int64_t>(s - 1.0);
            const std::int64_t tap = sample - j;
            const double product = multiply(signal[j], bank[tap * a + row]);
            out[i] = add(out[i], product);
        }
    }
    return true;
}

// Out[i] for i = 0 .. N-1 by the generalized recursion: Out[0] is the cut
// window [Ahead-Width+1, Ahead] of the first N samples summed in ascending
// order from +0.0; each later output is the previous one as stored, plus
// the entering sample i+Ahead, then minus the leaving sample i+Ahead-Width,
// each only when it lies in 0 .. N-1.  Width >= 1; Out and Signal disjoint.
inline void rsum(double* out, std::int64_t n, const double* signal, std::int64_t width,
                 std::int64_t ahead)
{
    if (n <= 0)
        return;
    const auto inside = [n](std::int64_t j) { return j >= 0 && j < n; };
    const std::int64_t first = ahead - width + 1 > 0 ? ahead - width + 1 : 0;
    const std::int64_t last = ahead < n - 1 ? ahead : n - 1;
    out[0] = +0.0;
    for (std::int64_t j = first; j <= last; ++j)
        out[0] = add(out[0], signal[j]);
    for (std::int64_t i = 1; i < n; ++i) {
        double value = out[i - 1];
        if (inside(i + ahead))
            value = add(value, signal[i + ahead]);
        if (inside(i + ahead - width))
            value = value - signal[i + ahead - width];
        out[i] = value;
    }
}

}  // namespace reference

#endif
