// The same calls of the built plug-ins, timed through a host: on Linux the
// .mexa64 files loaded with the stand-in host libraries, on 64-bit Windows
// (under Wine) the .mexw64 files with the stand-in DLLs, and on Linux again
// the .mexmaci64 files through the Mach-O test loader (plugin_calls_macho).
// The three deliverables run the same x86-64 kernel code, so their times per
// call should agree; bench/host_bench.sh runs all three and prints the ratios.
//
//   plugin_calls DIST_DIR SUFFIX ROUNDS
//
// Every round makes each call of the table once, in the table's order, so
// that a burst of load on the machine falls on every call alike; each line
// of the output is a call's name and its median time in nanoseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_data.hpp"
#include "hostmodel.hpp"
#include "plugin_entry.hpp"

namespace {

using bench_data::normalSamples;
using bench_data::selectors;

struct Call {
    std::string name;
    standin::MexFunction entry;
    std::vector<standin::Array> args;
};

Call vfirCall(standin::MexFunction entry, std::size_t n, int rows, int taps, bool runs)
{
    Call c{"k__vfir N=" + std::to_string(n) + " K=" + std::to_string(taps) +
               " A=" + std::to_string(rows) + (runs ? " runs" : " random"),
           entry, {}};
    c.args.push_back(standin::makeDouble({1, n}));
    c.args.push_back(standin::makeDouble({1, n}, normalSamples(n, 1)));
    c.args.push_back(standin::makeDouble({std::size_t(rows), std::size_t(taps)},
                                         normalSamples(std::size_t(rows) * taps, 2)));
    c.args.push_back(standin::makeDouble({1, n}, selectors(n, rows, runs)));
    c.args.push_back(standin::makeScalar((taps - 1) / 2));
    return c;
}

Call rsumCall(standin::MexFunction entry, std::size_t n, int width)
{
    Call c{"k__rsum N=" + std::to_string(n) + " Width=" + std::to_string(width), entry, {}};
    c.args.push_back(standin::makeDouble({n, 1}));
    c.args.push_back(standin::makeDouble({n, 1}, normalSamples(n, 3)));
    c.args.push_back(standin::makeScalar(width));
    c.args.push_back(standin::makeScalar((width - 1) / 2));
    c.args.push_back(standin::makeScalar(1));
    return c;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: plugin_calls DIST_DIR SUFFIX ROUNDS\n");
        return 2;
    }
    const std::string dist = argv[1], suffix = argv[2];
    const int rounds = std::max(1, std::atoi(argv[3]));
    const standin::MexFunction vfir = pluginEntry(dist + "/k__vfir" + suffix);
    const standin::MexFunction rsum = pluginEntry(dist + "/k__rsum" + suffix);
    if (vfir == nullptr || rsum == nullptr) {
        std::fprintf(stderr, "plugin_calls: cannot load the plug-ins from %s\n", dist.c_str());
        return 1;
    }
    std::vector<Call> calls;
    for (bool runs : {false, true})
        calls.push_back(vfirCall(vfir, std::size_t{1} << 20, 8, 32, runs));
    for (int rows : {2, 64})
        calls.push_back(vfirCall(vfir, std::size_t{1} << 20, rows, 32, false));
    calls.push_back(vfirCall(vfir, 4096, 8, 32, false));
    calls.push_back(vfirCall(vfir, 64, 2, 3, false));
    calls.push_back(rsumCall(rsum, std::size_t{1} << 20, 100));
    calls.push_back(rsumCall(rsum, 64, 3));

    std::vector<std::vector<double>> times(calls.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < calls.size(); ++k) {
            Call& c = calls[k];
            std::vector<const mxArray*> prhs;
            for (const standin::Array& a : c.args)
                prhs.push_back(a.get());
            // Small calls repeat, so that one sample is well above the clock's step.
            const std::size_t n = std::max(mxGetM(prhs[0]), mxGetN(prhs[0]));
            const int repeats = n < 100000 ? 100 : 1;
            const auto start = std::chrono::steady_clock::now();
            for (int r = 0; r < repeats; ++r) {
                const standin::CallOutcome outcome =
                    standin::callPlugin(c.entry, 0, static_cast<int>(prhs.size()), prhs.data());
                if (outcome.refused) {
                    std::fprintf(stderr, "plugin_calls: %s refused: %s\n", c.name.c_str(),
                                 outcome.message.c_str());
                    return 1;
                }
            }
            const std::chrono::duration<double, std::nano> took =
                std::chrono::steady_clock::now() - start;
            times[k].push_back(took.count() / repeats);
        }
    }
    for (std::size_t k = 0; k < calls.size(); ++k) {
        std::vector<double>& t = times[k];
        std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
        std::printf("%s\t%.0f\n", calls[k].name.c_str(), t[t.size() / 2]);
    }
    return 0;
}
