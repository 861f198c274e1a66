// The built plug-ins, loaded as the host loads them and driven through the
// stand-in host: the case tables, the sweeps against the reference loops,
// and the order of the host queries.  (The same bits as other builds':
// same_bits_tests.cpp.)

#include <gtest/gtest.h>

#include <string>

#include "gateway_cases.hpp"
#include "dist_plugin_calls.hpp"
#include "sweep_calls.hpp"

namespace {

using cases::GatewayCase;
using dist_plugins::loadPlugin;
using dist_plugins::runTable;

TEST(VfirGateway, CaseTable) { runTable("k__vfir", cases::vfirCases()); }

TEST(RsumGateway, CaseTable) { runTable("k__rsum", cases::rsumCases()); }

TEST(VfirGateway, SweepAgainstReferenceLoops) { runTable("k__vfir", sweep::vfirCalls()); }

TEST(RsumGateway, SweepAgainstReferenceLoops) { runTable("k__rsum", sweep::rsumCalls()); }

// The queries one call makes, as (function, argument position) pairs; -1
// stands for a call that names no argument.
std::vector<std::pair<std::string, int>> queriesOf(const std::string& plugin, int nlhs,
                                                   const std::vector<cases::ArgumentArray>& args)
{
    const standin::MexFunction entry = loadPlugin(plugin);
    if (!entry)
        return {};
    GatewayCase c;
    c.nlhs = nlhs;
    c.args = args;
    cases::Call call = cases::buildCall(c);
    standin::startQueryLog();
    standin::callPlugin(entry, nlhs, static_cast<int>(call.prhs.size()), call.prhs.data());
    std::vector<std::pair<std::string, int>> result;
    for (const standin::Query& q : standin::stopQueryLog()) {
        int position = -1;
        for (std::size_t a = 0; a < call.prhs.size(); ++a)
            if (call.prhs[a] == q.array)
                position = static_cast<int>(a);
        result.emplace_back(q.function, position);
    }
    return result;
}

using QueryList = std::vector<std::pair<std::string, int>>;

// The host's first queries are exactly these, in this order, whatever the
// arguments; the checks' own queries come later.
const QueryList vfirQueries = {{"mxGetPr", 0}, {"mxGetN", 0},  {"mxGetPr", 1},
                               {"mxGetPr", 2}, {"mxGetM", 2},  {"mxGetN", 2},
                               {"mxGetPr", 3}, {"mxGetScalar", 4}};
const QueryList rsumQueries = {{"mxGetPr", 0},     {"mxGetM", 0},      {"mxGetPr", 1},
                               {"mxGetScalar", 2}, {"mxGetScalar", 3}, {"mxGetScalar", 4}};

QueryList firstOf(const QueryList& all, std::size_t count)
{
    return QueryList(all.begin(), all.begin() + static_cast<long>(std::min(count, all.size())));
}

TEST(GatewayQueries, VfirAsksInArgumentOrderFirst)
{
    using namespace cases;
    const std::vector<ArgumentArray> good = {row({0, 0, 0}), row({1, 2, 3}), row({1, 10}),
                                         row({1, 1, 1}), scalar(0)};
    const QueryList all = queriesOf("k__vfir", 0, good);
    EXPECT_EQ(firstOf(all, vfirQueries.size()), vfirQueries);
    for (const auto& q : all)
        EXPECT_NE(q.first, "mexErrMsgTxt");

    // A refusal on the last argument still comes after the same queries.
    std::vector<ArgumentArray> badShift = good;
    badShift[4] = scalar(1e300);
    const QueryList refused = queriesOf("k__vfir", 0, badShift);
    EXPECT_EQ(firstOf(refused, vfirQueries.size()), vfirQueries);
    EXPECT_EQ(refused.back().first, "mexErrMsgTxt");
}

TEST(GatewayQueries, RsumAsksItsSixQueriesBeforeOption)
{
    using namespace cases;
    for (double option : {1.0, 2.0, 0.0}) {
        SCOPED_TRACE(option);
        const QueryList all = queriesOf(
            "k__rsum", 0, {column({0, 0}), column({1, 2}), scalar(1), scalar(0), scalar(option)});
        EXPECT_EQ(firstOf(all, rsumQueries.size()), rsumQueries);
        if (option != 1.0) {
            // Refused at the dispatch: nothing asked after the six.
            ASSERT_EQ(all.size(), rsumQueries.size() + 1);
            EXPECT_EQ(all.back().first, "mexErrMsgTxt");
        }
    }
}

TEST(GatewayQueries, CountFailuresTouchNoArgument)
{
    using namespace cases;
    const std::vector<ArgumentArray> five = {row({0}), row({1}), row({1}), row({1}), scalar(0)};
    const std::vector<ArgumentArray> four(five.begin(), five.begin() + 4);
    const QueryList onlyTheError = {{"mexErrMsgTxt", -1}};
    for (const char* plugin : {"k__vfir", "k__rsum"}) {
        SCOPED_TRACE(plugin);
        EXPECT_EQ(queriesOf(plugin, 0, four), onlyTheError);
        EXPECT_EQ(queriesOf(plugin, 1, five), onlyTheError);
    }
}

}  // namespace
