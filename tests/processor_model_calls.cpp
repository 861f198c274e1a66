// The built 64-bit Linux plug-ins on calls large enough for k__vfir to ask
// the processor about AVX2, against the plain reference loops bit for bit.
// CTest runs this natively and under qemu-x86_64 with processor models
// without AVX, with AVX only, with AVX2, and with AVX2 or AVX but a highest
// basic leaf of 4, whose answer to leaf 7 is leaf 4's; PROCESSOR_HAS_AVX2
// (1 or 0) then says what the model offers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cpu_features.hpp"
#include "dist_plugin_calls.hpp"
#include "gateway_cases.hpp"
#include "reference_model.hpp"
#include "sweep_calls.hpp"

namespace {

using cases::GatewayCase;
using dist_plugins::runTable;

struct VfirCall {
    int n, rows, taps, shift;
    bool runs;  // runs of 1 to 64 outputs on one row, else a row per output
    bool badSelector;  // one selector far into the call names no row
};

// From 24,576 body terms on k__vfir asks; the last call stays below.
const VfirCall vfirCalls[] = {
    {4096, 4, 32, 31, true, false},  {4096, 4, 32, 31, false, false},
    {4096, 1, 32, 15, false, false}, {2048, 8, 64, 70, true, false},
    {6000, 3, 5, 2, false, false},   {1000, 2, 32, -1, true, false},
    {4096, 4, 32, 31, true, true},   {200, 4, 8, 3, false, false},
};

std::vector<GatewayCase> vfirTable()
{
    sweep::Values values(77003);
    std::vector<GatewayCase> table;
    for (const VfirCall& v : vfirCalls) {
        std::vector<double> out = values.take(v.n);
        const std::vector<double> signal = values.take(v.n);
        const std::vector<double> bank = values.take(v.rows * v.taps);
        std::vector<double> select;
        while (static_cast<int>(select.size()) < v.n) {
            const int length = v.runs ? 1 + values.below(64) : 1;
            const double r = 1 + values.below(v.rows);
            for (int l = 0; l < length && static_cast<int>(select.size()) < v.n; ++l)
                select.push_back(r);
        }
        GatewayCase c;
        c.name = "N=" + std::to_string(v.n) + " A=" + std::to_string(v.rows) +
                 " K=" + std::to_string(v.taps) + " S=" + std::to_string(v.shift) +
                 (v.runs ? " runs" : "") + (v.badSelector ? " bad selector" : "");
        if (v.badSelector)
            select[static_cast<std::size_t>(v.n - 100)] = v.rows + 1;
        c.args = {cases::row(out), cases::row(signal), cases::matrix(v.rows, v.taps, bank),
                  cases::row(select), cases::scalar(v.shift)};
        if (v.badSelector) {
            c.message =
                "K__VFIR: each Select value must lie between 1 and the number of rows of Bank.";
        } else {
            reference::vfir(out.data(), v.n, signal.data(), bank.data(), v.rows, v.taps,
                            select.data(), v.shift);
            c.out = out;
        }
        table.push_back(std::move(c));
    }
    return table;
}

// k__rsum asks the processor nothing; one long call shows that its
// plug-in runs on every model too.
std::vector<GatewayCase> rsumTable()
{
    sweep::Values values(77004);
    const int n = 100000;
    std::vector<double> out = values.take(n);
    const std::vector<double> signal = values.take(n);
    GatewayCase c;
    c.name = "N=100000 Width=100 Ahead=50";
    c.args = {cases::column(out), cases::column(signal), cases::scalar(100), cases::scalar(50),
              cases::scalar(1)};
    reference::rsum(out.data(), n, signal.data(), 100, 50);
    c.out = out;
    return {c};
}

TEST(ProcessorModel, Avx2AsTheModelOffers)
{
    const char* const expected = std::getenv("PROCESSOR_HAS_AVX2");
    if (!expected)
        GTEST_SKIP() << "PROCESSOR_HAS_AVX2 not set";
    EXPECT_EQ(platform::cpuHasAvx2(), std::string(expected) == "1");
}

TEST(ProcessorModel, LargeVfirCallsMatchReferenceLoops) { runTable("k__vfir", vfirTable()); }

TEST(ProcessorModel, LongRsumCallMatchesReferenceLoop) { runTable("k__rsum", rsumTable()); }

}  // namespace
