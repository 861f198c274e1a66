// The same bits from two builds of the plug-ins on the same calls: every
// call of the gateway case tables and the sweeps, run on the plug-ins of
// PLUGINS_DIST_DIR through the stand-in host and checked against its
// expectation, gives one digest line (sweep_calls.hpp).  A build that runs
// elsewhere writes its lines to a file: the Windows and macOS test hosts
// themselves, a cross build under qemu through DigestsOfThisBuild here.  The
// .mexa64's tests then compare that file with their own lines
// (SameBitsAsOtherBuild).  Without the file there is nothing to compare, and
// the test is skipped, which CTest shows as skipped
// (add_same_bits_test, tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dist_plugin_calls.hpp"
#include "gateway_cases.hpp"
#include "sweep_calls.hpp"

namespace {

using dist_plugins::runTable;

// The digest lines of every call, in the order every host writes them, the
// NaNs that an operation creates taken with the sign `rule` gives.
std::vector<std::string> digestsOfEveryCall(sweep::DefaultNan rule)
{
    std::vector<std::string> lines;
    runTable("k__vfir", cases::vfirCases(), &lines, rule);
    runTable("k__vfir", sweep::vfirCalls(), &lines, rule);
    runTable("k__rsum", cases::rsumCases(), &lines, rule);
    runTable("k__rsum", sweep::rsumCalls(), &lines, rule);
    return lines;
}

// The digest file another build's host wrote (OTHER_BUILD_DIGESTS), from a
// processor whose default NaN is OTHER_BUILD_DEFAULT_NAN, "negative" as on
// x86-64, here, or "positive" (a cross platform's line says which): every
// call gives the same outcome and the same bits of Out, the NaNs that an
// operation creates taken with the other processor's sign.
TEST(SameBitsAsOtherBuild, CaseTablesAndSweeps)
{
    const char* const file = std::getenv("OTHER_BUILD_DIGESTS");
    if (!file)
        GTEST_SKIP() << "OTHER_BUILD_DIGESTS not set";
    std::ifstream in(file);
    if (!in)
        GTEST_SKIP() << "no digests in " << file;
    const char* const sign = std::getenv("OTHER_BUILD_DEFAULT_NAN");
    const std::string nan = sign ? sign : "";
    ASSERT_TRUE(nan == "negative" || nan == "positive") << "OTHER_BUILD_DEFAULT_NAN " << nan;
    const std::vector<std::string> here = digestsOfEveryCall(
        nan == "positive" ? sweep::DefaultNan::positive : sweep::DefaultNan::negative);

    std::vector<std::string> there;
    for (std::string line; std::getline(in, line);)
        there.push_back(line);
    ASSERT_EQ(there.size(), here.size()) << "calls in " << file;
    for (std::size_t i = 0; i < here.size(); ++i)
        EXPECT_EQ(there[i], here[i]) << "call " << i << ": " << file << " and .mexa64 differ";
}

// This build's digest lines, as they come, written to the file DIGESTS_OUT
// names, for the .mexa64's tests to compare (a cross build under qemu).
TEST(DigestsOfThisBuild, CaseTablesAndSweeps)
{
    const char* const file = std::getenv("DIGESTS_OUT");
    if (!file)
        GTEST_SKIP() << "DIGESTS_OUT not set";
    const std::vector<std::string> lines = digestsOfEveryCall(sweep::DefaultNan::negative);
    std::ofstream out(file);
    for (const std::string& line : lines)
        out << line << '\n';
    out.close();
    ASSERT_TRUE(out) << "cannot write " << file;
}

}  // namespace
