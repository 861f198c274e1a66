// Random sweeps of calls of each plug-in, the same on every platform: the
// inputs come from a fixed seed through integer arithmetic and exact
// scalings only, so every build of the tests makes the same calls, and each
// call's expected outcome comes from the plain reference loops
// (reference_model.hpp) with IEEE double arithmetic.
//
// The hosts of the x86-64 builds run them, and each also writes a digest
// per call, so that the 64-bit Windows and Linux plug-ins can be shown to
// give the same bits on the same inputs.
#ifndef TESTS_SWEEP_CALLS_HPP
#define TESTS_SWEEP_CALLS_HPP

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gateway_cases.hpp"

namespace sweep {

// A fixed sequence of doubles of mixed signs and magnitudes (2^-20 to
// 2^20), so that sums round, cancel and absorb.
class Values {
public:
    explicit Values(std::uint64_t seed = 20240601) : state_(seed) {}
    double next()
    {
        const double mantissa = 1 + static_cast<double>(bits() >> 11) * 0x1p-53;
        const int exponent = static_cast<int>(bits() % 41) - 20;
        return (bits() & 1 ? -1 : 1) * std::ldexp(mantissa, exponent);
    }
    std::vector<double> take(int count)
    {
        std::vector<double> values(static_cast<std::size_t>(count));
        for (double& v : values)
            v = next();
        return values;
    }
    int below(int bound) { return static_cast<int>(bits() % static_cast<std::uint64_t>(bound)); }

private:
    std::uint64_t bits()
    {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return state_ >> 11 ^ state_ << 13;
    }
    std::uint64_t state_;
};

// Valid calls at sizes from 0 to beyond the vector blocks, and a few long
// enough for the widest vector path of the public entry: runs of outputs
// on one filter row and rows at random, shifts and windows inside, around
// and beyond the signal, a few non-finite samples, a few selectors or
// Option values that must be refused.  Each row's `out` (or `message`) is
// what the reference loops and the gateway's rules give.
std::vector<cases::GatewayCase> vfirCalls();
std::vector<cases::GatewayCase> rsumCalls();

// The NaN that an operation creates (Inf - Inf, 0 * Inf) when no operand is
// NaN: x86-64 gives the negative default NaN, ARM64 the positive one.  A NaN
// that passes through from an operand keeps its bits on both; the tables'
// NaN inputs are all the positive quiet NaN, so on x86-64 the negative
// default NaN arises only where an operation created it.
enum class DefaultNan { negative, positive };

// FNV-1a over the outcome (refused or not, the message) and every bit of Out
// afterwards.  With DefaultNan::positive, x86-64 results are hashed as an
// ARM64 build gives them: the negative default NaN as the positive one.
std::uint64_t digest(const standin::CallOutcome& outcome, const std::vector<double>& out,
                     DefaultNan rule = DefaultNan::negative);

// One line of a digest file: "<plug-in> <digest in hex> <row name>".
std::string digestLine(const std::string& plugin, const std::string& row, std::uint64_t value);

}  // namespace sweep

#endif
