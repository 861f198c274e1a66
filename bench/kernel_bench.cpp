// Both kernels on every path, side by side in one run, with the textbook
// loop of the convolution as a yardstick, the latency floor of the
// running-sum recursion and tables of cost per term or per output as N, K
// and Width grow.  Compare speeds as ratios within one run;
// bench/ratios.py turns the JSON output into the ratios against the targets.
//
// Counters: "per_term" (vfir) and "per_output" (rsum) are seconds of the
// process's processor time (the CPU column, by which Google Benchmark
// divides a rate counter; not the Time column's wall time) per term or per
// output, printed with SI prefixes (2.5n = 2.5 ns).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_data.hpp"
#include "cpu_features.hpp"
#include "rsum_paths.hpp"
#include "textbook_vfir.hpp"
#include "vfir_paths.hpp"
#ifdef BENCH_CEILINGS
#include "ceilings.hpp"
#endif

namespace {

using bench_data::normalSamples;

enum Selection { randomRows, runsOfRows };

std::vector<double> selectors(std::size_t count, std::int32_t rows, Selection kind)
{
    return bench_data::selectors(count, rows, kind == runsOfRows);
}

benchmark::Counter perItem(double itemsPerIteration)
{
    return benchmark::Counter(itemsPerIteration,
                              benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

// What a vfir benchmark runs: a path forced, the public entry, or the
// textbook loop.
constexpr int publicEntry = -1;
constexpr int textbook = -2;

// The textbook loop's result must be the plain loop's (whole-numbered
// selectors): it is the same arithmetic, as a textbook writes it.
bool textbookAgrees(std::int32_t n, const std::vector<double>& signal,
                    const std::vector<double>& bank, std::int32_t rows, std::int32_t taps,
                    const std::vector<double>& select, std::int32_t shift)
{
    std::vector<double> want(signal.size(), 0.5), got = want;
    vfirAccumulatePlain(want.data(), n, signal.data(), bank.data(), rows, taps, select.data(),
                        shift);
    vfirTextbook(got.data(), n, signal.data(), bank.data(), rows, taps, select.data(), shift);
    return std::memcmp(want.data(), got.data(), want.size() * sizeof(double)) == 0;
}

void runVfir(benchmark::State& state, int path, Selection kind, std::int32_t n, std::int32_t taps,
             std::int32_t shift, std::int32_t rows)
{
    const VfirPath forced = static_cast<VfirPath>(path < 0 ? 0 : path);
    if (path >= 0 && !vfirPathRuns(forced)) {
        state.SkipWithError("this processor or its OS cannot run the path");
        return;
    }
    std::vector<double> out(static_cast<std::size_t>(n), 0.0);
    const std::vector<double> signal = normalSamples(out.size(), 1);
    const std::vector<double> bank = normalSamples(static_cast<std::size_t>(rows) * taps, 2);
    const std::vector<double> select = selectors(out.size(), rows, kind);
    if (path == textbook && !textbookAgrees(n, signal, bank, rows, taps, select, shift)) {
        state.SkipWithError("the textbook loop differs from the plain loop");
        return;
    }
    for (auto _ : state) {
        if (path == textbook) {
            vfirTextbook(out.data(), n, signal.data(), bank.data(), rows, taps, select.data(),
                         shift);
        } else {
            const VfirStatus status =
                path == publicEntry
                    ? vfirAccumulate(out.data(), n, signal.data(), bank.data(), rows, taps,
                                     select.data(), shift)
                    : *vfirAccumulateOnPath(forced, out.data(), n, signal.data(), bank.data(),
                                            rows, taps, select.data(), shift);
            benchmark::DoNotOptimize(status);
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_term"] = perItem(double(n) * taps);
}

constexpr std::int32_t vfirN = 1 << 20;
constexpr std::int32_t vfirK = 32;
constexpr std::int32_t vfirShift = 15;
constexpr std::int32_t vfirRows = 8;

// The paths of this platform's table (a path is its place there) that meet
// `wanted`, then the given extra arguments (publicEntry, textbook).
template <class Wanted>
std::vector<std::int64_t> vfirPathArgs(Wanted wanted, std::vector<std::int64_t> extra)
{
    std::vector<std::int64_t> args;
    for (const VfirPathEntry& p : vfirPaths)
        if (wanted(p))
            args.push_back(static_cast<std::int64_t>(p.path));
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

const std::vector<std::int64_t> allVfirPaths =
    vfirPathArgs([](const VfirPathEntry&) { return true; }, {publicEntry, textbook});
const std::vector<std::int64_t> vectorVfirPaths =
    vfirPathArgs([](const VfirPathEntry& p) { return p.lanes > 1; }, {publicEntry, textbook});
const std::vector<std::int64_t> chosenVectorVfirPaths = vfirPathArgs(
    [](const VfirPathEntry& p) { return p.lanes > 1 && p.chosen; }, {publicEntry});
const std::vector<std::int64_t> chosenVfirPaths =
    vfirPathArgs([](const VfirPathEntry& p) { return p.chosen; }, {publicEntry});

// vfir at N = 2^20, K = 32, A = 8, S = 15.  Arguments: path (a VfirPath,
// -1 for the public entry, -2 for the textbook loop), selection.
void BM_vfir(benchmark::State& state)
{
    runVfir(state, static_cast<int>(state.range(0)), static_cast<Selection>(state.range(1)), vfirN,
            vfirK, vfirShift, vfirRows);
}
BENCHMARK(BM_vfir)
    ->ArgNames({"path", "runs"})
    ->ArgsProduct({allVfirPaths, {randomRows, runsOfRows}})
    ->Unit(benchmark::kMillisecond);

// The same with random selectors at other heights of Bank, A.
void BM_vfirRows(benchmark::State& state)
{
    runVfir(state, static_cast<int>(state.range(0)), randomRows, vfirN, vfirK, vfirShift,
            static_cast<std::int32_t>(state.range(1)));
}
BENCHMARK(BM_vfirRows)
    ->ArgNames({"path", "A"})
    ->ArgsProduct({vectorVfirPaths, {2, 4, 16, 64}})
    ->Unit(benchmark::kMillisecond);

#ifdef BENCH_CEILINGS

// The ceilings of the paths' block loop (ceilings.hpp) on the data of the
// BM_vfir and BM_vfirRows cases, interleaved with them: "per_term" is per
// term the ceiling did (its whole blocks of the body).  Arguments: the
// loop shape (a ceilings::Shape), the selection, A.
void BM_vfirCeiling(benchmark::State& state)
{
    using ceilings::Shape;
    const auto shape = static_cast<Shape>(state.range(0));
    const bool avx2 = shape >= Shape::avx2OneRow;
    if (avx2 && !platform::cpuHasAvx2()) {
        state.SkipWithError("this processor or its OS cannot run AVX2");
        return;
    }
    const auto kind = static_cast<Selection>(state.range(1));
    const auto rows = static_cast<std::int32_t>(state.range(2));
    std::vector<double> out(static_cast<std::size_t>(vfirN), 0.0);
    const std::vector<double> signal = normalSamples(out.size(), 1);
    const std::vector<double> bank = normalSamples(static_cast<std::size_t>(rows) * vfirK, 2);
    const std::vector<double> select = selectors(out.size(), rows, kind);
    const VfirCall call{out.data(), vfirN, signal.data(), bank.data(), rows, vfirK, select.data(),
                        vfirShift};
    std::int64_t terms = 0;
    for (auto _ : state) {
        terms = avx2 ? ceilings::avx2Ceiling(shape, call) : ceilings::sse2Ceiling(shape, call);
        benchmark::DoNotOptimize(terms);
        benchmark::ClobberMemory();
    }
    state.counters["per_term"] = perItem(double(terms));
}

// Each shape on the selection it stands for: one row for runs, each lane's
// row for random selectors.
void ceilingArgs(benchmark::internal::Benchmark* b)
{
    using ceilings::Shape;
    for (Shape shape : {Shape::scalarOneRow, Shape::sse2OneRow, Shape::avx2OneRow})
        b->Args({static_cast<std::int64_t>(shape), runsOfRows, vfirRows});
    for (Shape shape :
         {Shape::scalarEachRow, Shape::sse2EachRow, Shape::avx2EachRow8, Shape::avx2EachRow16})
        for (std::int64_t rows : {2, 4, 8, 16, 64})
            b->Args({static_cast<std::int64_t>(shape), randomRows, rows});
}
BENCHMARK(BM_vfirCeiling)
    ->ArgNames({"shape", "runs", "A"})
    ->Apply(ceilingArgs)
    ->Unit(benchmark::kMillisecond);

#endif

// Small calls, K = 32, A = 8, S = 15: the public entry against both vector
// paths forced, where the AVX2 check at call time (three cpuid instructions,
// which a hypervisor may trap) weighs against the work.
void BM_vfirSmall(benchmark::State& state)
{
    runVfir(state, static_cast<int>(state.range(0)), static_cast<Selection>(state.range(2)),
            static_cast<std::int32_t>(state.range(1)), vfirK, vfirShift, vfirRows);
}
BENCHMARK(BM_vfirSmall)
    ->ArgNames({"path", "N", "runs"})
    ->ArgsProduct({chosenVectorVfirPaths,
                   {64, 256, 512, 768, 800, 1024, 2048, 4096, 16384},
                   {randomRows, runsOfRows}})
    ->Unit(benchmark::kMicrosecond);

// The calls of the Octave per-call table: K = 3, A = 2, S = 1, random
// selectors, N from 1 to 1024, every path forced beside the public entry:
// what a short frame costs beyond the host's own call.
void BM_vfirCall(benchmark::State& state)
{
    runVfir(state, static_cast<int>(state.range(0)), randomRows,
            static_cast<std::int32_t>(state.range(1)), 3, 1, 2);
}
BENCHMARK(BM_vfirCall)
    ->ArgNames({"path", "N"})
    ->ArgsProduct({chosenVfirPaths, {1, 8, 64, 1024}})
    ->Unit(benchmark::kNanosecond);

// What asking the processor costs by itself: the check of the widest path
// the public entry chooses (on x86-64, AVX2).
void BM_vfirHasAvx2(benchmark::State& state)
{
    bool (*check)() = kernels::onAnyProcessor;
    for (const VfirPathEntry& p : vfirPaths)
        if (p.chosen)
            check = p.runsHere;
    if (check == kernels::onAnyProcessor) {
        state.SkipWithError("no path of this platform asks the processor");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(check());
}
BENCHMARK(BM_vfirHasAvx2)->Unit(benchmark::kNanosecond);

// The public entry as N grows, K = 32.
void BM_vfirScaleN(benchmark::State& state)
{
    runVfir(state, publicEntry, static_cast<Selection>(state.range(1)),
            static_cast<std::int32_t>(state.range(0)), vfirK, vfirShift, vfirRows);
}
BENCHMARK(BM_vfirScaleN)
    ->ArgNames({"N", "runs"})
    ->ArgsProduct({benchmark::CreateRange(1 << 10, 1 << 24, 4), {randomRows, runsOfRows}})
    ->Unit(benchmark::kMicrosecond);

// The public entry as K grows, N = 2^20, the filter centred.
void BM_vfirScaleK(benchmark::State& state)
{
    const auto taps = static_cast<std::int32_t>(state.range(0));
    runVfir(state, publicEntry, static_cast<Selection>(state.range(1)), vfirN, taps,
            (taps - 1) / 2, vfirRows);
}
BENCHMARK(BM_vfirScaleK)
    ->ArgNames({"K", "runs"})
    ->ArgsProduct({benchmark::CreateRange(1, 256, 2), {randomRows, runsOfRows}})
    ->Unit(benchmark::kMicrosecond);

// rsum; path -1 for the public entry.
void runRsum(benchmark::State& state, int path, std::int32_t n, std::int32_t width)
{
    std::vector<double> out(static_cast<std::size_t>(n));
    const std::vector<double> signal = normalSamples(out.size(), 3);
    const std::int32_t ahead = (width - 1) / 2;
    for (auto _ : state) {
        if (path < 0)
            rsumWindowSums(out.data(), n, signal.data(), width, ahead);
        else
            rsumWindowSumsOnPath(rsumPaths[path].path, out.data(), n, signal.data(), width,
                                 ahead);
        benchmark::ClobberMemory();
    }
    state.counters["per_output"] = perItem(n);
}

constexpr std::int32_t rsumN = 1 << 20;

// Every rsum path of this platform's table, then the public entry.
std::vector<std::int64_t> rsumPathArgs()
{
    std::vector<std::int64_t> args;
    for (const RsumPathEntry& p : rsumPaths)
        args.push_back(static_cast<std::int64_t>(p.path));
    args.push_back(-1);
    return args;
}

// rsum at N = 2^20.  Arguments: path (-1 for the public entry), Width.
void BM_rsum(benchmark::State& state)
{
    runRsum(state, static_cast<int>(state.range(0)), rsumN,
            static_cast<std::int32_t>(state.range(1)));
}
BENCHMARK(BM_rsum)
    ->ArgNames({"path", "width"})
    ->ArgsProduct({rsumPathArgs(), {3, 10000}})
    ->Unit(benchmark::kMicrosecond);

// The calls of the Octave per-call table: Width 3, Ahead 1, N from 1 to
// 1024.  Arguments: path (-1 for the public entry), N.
void BM_rsumCall(benchmark::State& state)
{
    runRsum(state, static_cast<int>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
            3);
}
BENCHMARK(BM_rsumCall)
    ->ArgNames({"path", "N"})
    ->ArgsProduct({rsumPathArgs(), {1, 8, 64, 1024}})
    ->Unit(benchmark::kNanosecond);

// The latency floor of the recursion: per output the same two dependent
// double operations, an addition and then a subtraction, with no load and
// no store.  The operands come from outside the loop, so nothing folds.
void BM_rsumFloor(benchmark::State& state)
{
    double entering = 0.75, leaving = 0.5;
    benchmark::DoNotOptimize(entering);
    benchmark::DoNotOptimize(leaving);
    for (auto _ : state) {
        double sum = 0.0;
        for (std::int32_t i = 0; i < rsumN; ++i)
            sum = (sum + entering) - leaving;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_output"] = perItem(rsumN);
}
BENCHMARK(BM_rsumFloor)->Unit(benchmark::kMicrosecond);

// The public entry as N grows, Width 100.
void BM_rsumScaleN(benchmark::State& state)
{
    runRsum(state, -1, static_cast<std::int32_t>(state.range(0)), 100);
}
BENCHMARK(BM_rsumScaleN)
    ->ArgName("N")
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 24)
    ->Unit(benchmark::kMicrosecond);

// The public entry as Width grows, N = 2^20.
void BM_rsumScaleWidth(benchmark::State& state)
{
    runRsum(state, -1, rsumN, static_cast<std::int32_t>(state.range(0)));
}
BENCHMARK(BM_rsumScaleWidth)
    ->ArgName("width")
    ->RangeMultiplier(10)
    ->Range(1, 100000)
    ->Unit(benchmark::kMicrosecond);

// Each table's names in order, so that bench/ratios.py can name the paths.
template <class Entry, std::size_t n>
std::string namesOf(const Entry (&table)[n])
{
    std::string names;
    for (const Entry& p : table)
        names += (names.empty() ? "" : ",") + std::string(p.name);
    return names;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("vfir_paths", namesOf(vfirPaths));
    benchmark::AddCustomContext("rsum_paths", namesOf(rsumPaths));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
