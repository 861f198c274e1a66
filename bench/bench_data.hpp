// The data of the benchmarks' calls, the same in every benchmark program:
// Signal and Bank as normal samples, selectors as random rows.
#ifndef BENCH_DATA_HPP
#define BENCH_DATA_HPP

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace bench_data {

inline std::vector<double> normalSamples(std::size_t count, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> v(count);
    for (double& x : v)
        x = normal(rng);
    return v;
}

// Rows 1 .. rows, each output its own random row, or (runs) runs of 64 to
// 256 outputs on one row.
inline std::vector<double> selectors(std::size_t count, std::int32_t rows, bool runs)
{
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::int32_t> row(1, rows);
    std::uniform_int_distribution<int> runLength(64, 256);
    std::vector<double> v(count);
    for (std::size_t i = 0; i < count;) {
        const double r = row(rng);
        const int length = runs ? runLength(rng) : 1;
        for (int n = 0; n < length && i < count; ++n)
            v[i++] = r;
    }
    return v;
}

}  // namespace bench_data

#endif
