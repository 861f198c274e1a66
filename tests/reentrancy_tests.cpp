// Reentrancy: every way each kernel can run (the public entry point and
// each path it may take) called from several threads at once, each thread on
// arrays of its own, must give exactly what one call at a time gives.  A
// second round lets all threads read the same inputs while each writes its
// own Out.  The threads belong to the test; the kernels create none.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "random_doubles.hpp"
#include "rsum.hpp"
#include "rsum_paths.hpp"
#include "vfir.hpp"
#include "vfir_paths.hpp"

namespace {

using Vec = std::vector<double>;

constexpr int threadCount = 8;
constexpr int repeats = 200;

using kernel_test::identical;

Vec randomValues(std::mt19937_64& rng, std::size_t count)
{
    return kernel_test::randomValues(rng, count, 20);
}

// One kernel call: its inputs and its Out before the call.  `run` makes the
// call on the given Out and returns a status code (0 where the kernel has
// none).
struct Job {
    Vec out;
    std::function<int(double* out)> run;
};

// Runs every job once, one after the other, then all of them `repeats`
// times from `threadCount` threads released together, and returns how many
// concurrent results differed from the sequential ones.
int concurrentMismatches(const std::vector<Job>& jobs)
{
    std::vector<Vec> expected;
    std::vector<int> expectedStatus;
    for (const Job& job : jobs) {
        Vec out = job.out;
        expectedStatus.push_back(job.run(out.data()));
        expected.push_back(out);
    }

    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < jobs.size(); ++t)
        threads.emplace_back([&, t] {
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            for (int r = 0; r < repeats; ++r) {
                Vec out = jobs[t].out;
                const int status = jobs[t].run(out.data());
                if (status != expectedStatus[t] || !identical(out, expected[t]))
                    ++mismatches;
            }
        });
    while (ready.load() < static_cast<int>(jobs.size()))
        std::this_thread::yield();
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    return mismatches.load();
}

// ---------------------------------------------------------------- vfir

struct VfirInputs {
    Vec signal, bank, select;
    std::int32_t a, k, s;
};

// Inputs within the kernel's classic limits and beyond them (any shift,
// short signals), with selectors in runs so the vector paths' one-row
// blocks occur, and long enough for several blocks of every width.
std::shared_ptr<const VfirInputs> randomVfirInputs(std::mt19937_64& rng, std::size_t n)
{
    auto in = std::make_shared<VfirInputs>();
    in->a = std::uniform_int_distribution<std::int32_t>(1, 4)(rng);
    in->k = std::uniform_int_distribution<std::int32_t>(1, 24)(rng);
    in->s = std::uniform_int_distribution<std::int32_t>(-3, in->k + 3)(rng);
    in->signal = randomValues(rng, n);
    in->bank = randomValues(rng, static_cast<std::size_t>(in->a * in->k));
    std::uniform_int_distribution<std::int32_t> row(1, in->a);
    in->select.resize(n);
    for (std::size_t i = 0; i < n; i += 20)
        std::fill(in->select.begin() + static_cast<long>(i),
                  in->select.begin() + static_cast<long>(std::min(n, i + 20)), row(rng));
    return in;
}

using VfirRunner = std::function<VfirStatus(double*, std::int32_t, const VfirInputs&)>;

std::vector<std::pair<std::string, VfirRunner>> vfirRunners()
{
    std::vector<std::pair<std::string, VfirRunner>> runners = {
        {"vfirAccumulate", [](double* out, std::int32_t n, const VfirInputs& in) {
             return vfirAccumulate(out, n, in.signal.data(), in.bank.data(), in.a, in.k,
                                   in.select.data(), in.s);
         }}};
    for (const VfirPathEntry& entry : vfirPaths) {
        if (!vfirPathRuns(entry.path))
            continue;
        runners.emplace_back(std::string("path ") + entry.name,
                             [path = entry.path](double* out, std::int32_t n, const VfirInputs& in) {
                                 return *vfirAccumulateOnPath(path, out, n, in.signal.data(),
                                                              in.bank.data(), in.a, in.k,
                                                              in.select.data(), in.s);
                             });
    }
    return runners;
}

Job vfirJob(const VfirRunner& runner, std::shared_ptr<const VfirInputs> in, Vec out)
{
    const auto n = static_cast<std::int32_t>(out.size());
    return {std::move(out), [runner, in, n](double* o) { return static_cast<int>(runner(o, n, *in)); }};
}

TEST(Reentrancy, VfirEveryPathOnSeparateArrays)
{
    for (const auto& [name, runner] : vfirRunners()) {
        SCOPED_TRACE(name);
        std::mt19937_64 rng(11);
        std::vector<Job> jobs;
        for (int t = 0; t < threadCount; ++t) {
            const auto n = std::uniform_int_distribution<std::size_t>(0, 600)(rng);
            jobs.push_back(vfirJob(runner, randomVfirInputs(rng, n), randomValues(rng, n)));
        }
        EXPECT_EQ(concurrentMismatches(jobs), 0);
    }
}

TEST(Reentrancy, VfirEveryPathReadingSharedInputs)
{
    for (const auto& [name, runner] : vfirRunners()) {
        SCOPED_TRACE(name);
        std::mt19937_64 rng(12);
        const std::size_t n = 500;
        const auto in = randomVfirInputs(rng, n);
        std::vector<Job> jobs;
        for (int t = 0; t < threadCount; ++t)
            jobs.push_back(vfirJob(runner, in, randomValues(rng, n)));
        EXPECT_EQ(concurrentMismatches(jobs), 0);
    }
}

// ---------------------------------------------------------------- rsum

struct RsumInputs {
    Vec signal;
    std::int32_t width, ahead;
};

std::shared_ptr<const RsumInputs> randomRsumInputs(std::mt19937_64& rng, std::size_t n)
{
    auto in = std::make_shared<RsumInputs>();
    const auto span = static_cast<std::int32_t>(n) + 3;
    in->width = std::uniform_int_distribution<std::int32_t>(1, span)(rng);
    in->ahead = std::uniform_int_distribution<std::int32_t>(-3, span)(rng);
    in->signal = randomValues(rng, n);
    return in;
}

using RsumRunner = std::function<void(double*, std::int32_t, const RsumInputs&)>;

std::vector<std::pair<std::string, RsumRunner>> rsumRunners()
{
    std::vector<std::pair<std::string, RsumRunner>> runners = {
        {"rsumWindowSums", [](double* out, std::int32_t n, const RsumInputs& in) {
             rsumWindowSums(out, n, in.signal.data(), in.width, in.ahead);
         }}};
    for (const RsumPathEntry& entry : rsumPaths)
        runners.emplace_back(std::string("path ") + entry.name,
                             [path = entry.path](double* out, std::int32_t n, const RsumInputs& in) {
                                 rsumWindowSumsOnPath(path, out, n, in.signal.data(), in.width,
                                                      in.ahead);
                             });
    return runners;
}

Job rsumJob(const RsumRunner& runner, std::shared_ptr<const RsumInputs> in, std::size_t n)
{
    const auto count = static_cast<std::int32_t>(n);
    return {Vec(n, std::nan("")), [runner, in, count](double* o) {
                runner(o, count, *in);
                return 0;
            }};
}

TEST(Reentrancy, RsumEveryPathOnSeparateArrays)
{
    for (const auto& [name, runner] : rsumRunners()) {
        SCOPED_TRACE(name);
        std::mt19937_64 rng(13);
        std::vector<Job> jobs;
        for (int t = 0; t < threadCount; ++t) {
            const auto n = std::uniform_int_distribution<std::size_t>(0, 3000)(rng);
            jobs.push_back(rsumJob(runner, randomRsumInputs(rng, n), n));
        }
        EXPECT_EQ(concurrentMismatches(jobs), 0);
    }
}

TEST(Reentrancy, RsumEveryPathReadingSharedInputs)
{
    for (const auto& [name, runner] : rsumRunners()) {
        SCOPED_TRACE(name);
        std::mt19937_64 rng(14);
        const std::size_t n = 2500;
        const auto in = randomRsumInputs(rng, n);
        std::vector<Job> jobs;
        for (int t = 0; t < threadCount; ++t)
            jobs.push_back(rsumJob(runner, in, n));
        EXPECT_EQ(concurrentMismatches(jobs), 0);
    }
}

}  // namespace
