// Inputs and comparison shared by the tests that call the kernels directly.
#ifndef TESTS_RANDOM_DOUBLES_HPP
#define TESTS_RANDOM_DOUBLES_HPP

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace kernel_test {

// A double uniform in [0, 1): the top 53 bits of one draw, exactly.  The
// tests draw their doubles from this and from standardNormal, not from the
// standard distributions: libstdc++ builds those on generate_canonical,
// which works out the bits it needs with long double logarithms on every
// draw.  GCC folds them, clang calls logl, and on ARM64 long double is
// quadruple precision in software, which under emulation took most of the
// clang builds' test time.
inline double unitInterval(std::mt19937_64& rng)
{
    return static_cast<double>(rng() >> 11) * 0x1p-53;
}

// A standard normal double, by Marsaglia's polar method.
inline double standardNormal(std::mt19937_64& rng)
{
    for (;;) {
        const double u = 2 * unitInterval(rng) - 1;
        const double v = 2 * unitInterval(rng) - 1;
        const double s = u * u + v * v;
        if (s > 0 && s < 1)
            return u * std::sqrt(-2 * std::log(s) / s);
    }
}

// Doubles spread over magnitudes 2^-maxExponent .. 2^maxExponent and both
// signs, so that rounding matters, with one in eight a signed zero (+0.0 or
// -0.0 alike), so that the sign of a zero sum matters too.
inline std::vector<double> randomValues(std::mt19937_64& rng, std::size_t count,
                                        int maxExponent = 30)
{
    std::uniform_int_distribution<int> exponent(-maxExponent, maxExponent);
    std::uniform_int_distribution<int> kind(0, 15);
    std::vector<double> v(count);
    for (double& x : v) {
        const int k = kind(rng);
        x = k == 0 ? +0.0 : k == 1 ? -0.0 : std::ldexp(2 * unitInterval(rng) - 1, exponent(rng));
    }
    return v;
}

// The selectors where a fast form of the selector rules and the scalar rule
// could part: the ends of the range, the doubles just inside and outside
// them, fractions, NaN and the infinities; sixteen, a whole number of
// vectors of either width.
struct AwkwardSelectors {
    double values[16];
};

inline AwkwardSelectors awkwardSelectors(std::int32_t rows)
{
    const double a = rows;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {{1.0, a, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), std::nextafter(a, 0.0),
             std::nextafter(a, a + 1), 0.0, -0.0, a + 0.5, 1.5, nan, -nan, inf, -inf, -1.0,
             1e300}};
}

// Bit for bit equal.
inline bool identical(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

}  // namespace kernel_test

#endif
