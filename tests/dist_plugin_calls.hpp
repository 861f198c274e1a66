// The built 64-bit Linux plug-ins of PLUGINS_DIST_DIR, loaded as the host
// loads them, and a table of calls run on one of them through the stand-in
// host: the gateway tests' and the processor-model tests' way of calling.
#ifndef DIST_PLUGIN_CALLS_HPP
#define DIST_PLUGIN_CALLS_HPP

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gateway_cases.hpp"
#include "sweep_calls.hpp"

namespace dist_plugins {

using cases::GatewayCase;

inline standin::MexFunction loadPlugin(const std::string& name)
{
    const std::string path = std::string(PLUGINS_DIST_DIR) + "/" + name + ".mexa64";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ADD_FAILURE() << dlerror();
        return nullptr;
    }
    return reinterpret_cast<standin::MexFunction>(dlsym(handle, "mexFunction"));
}

// Runs each row that holds here, with guard words around every argument,
// and adds each call's digest line to `digests` when given, with NaN
// results hashed by `rule`.
inline void runTable(const std::string& plugin, const std::vector<GatewayCase>& table,
              std::vector<std::string>* digests = nullptr,
              sweep::DefaultNan rule = sweep::DefaultNan::negative)
{
    const standin::MexFunction entry = loadPlugin(plugin);
    ASSERT_NE(entry, nullptr);
    for (const GatewayCase& c : table) {
        if (!cases::appliesTo(c, cases::Platform::reference))
            continue;
        SCOPED_TRACE(plugin + ": " + c.name);
        cases::Call call = cases::buildCall(c, cases::Guards::around);
        const std::vector<double> before = cases::outValues(call);
        const standin::CallOutcome outcome = standin::callPlugin(
            entry, c.nlhs, static_cast<int>(call.prhs.size()), call.prhs.data());
        EXPECT_EQ(cases::mismatch(c, before, call, outcome), "");
        if (digests)
            digests->push_back(sweep::digestLine(
                plugin, c.name, sweep::digest(outcome, cases::outValues(call), rule)));
    }
}

}  // namespace dist_plugins

#endif
