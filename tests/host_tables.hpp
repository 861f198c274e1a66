// A table of calls run on one loaded plug-in by a host without a test
// framework (the 64-bit Windows host, the Mach-O host): each row that holds
// here, with guard words around every argument, checked against its
// expectation and written as a digest line, which the Linux gateway tests
// compare with the .mexa64's.
#ifndef HOST_TABLES_HPP
#define HOST_TABLES_HPP

#include <ostream>
#include <string>
#include <vector>

#include "check_report.hpp"
#include "gateway_cases.hpp"
#include "sweep_calls.hpp"

namespace host_checks {

inline void runTable(const std::string& name, standin::MexFunction entry,
                     const std::vector<cases::GatewayCase>& table, std::ostream& digests,
                     Report& report)
{
    for (const cases::GatewayCase& c : table) {
        if (!cases::appliesTo(c, cases::Platform::reference))
            continue;
        cases::Call call = cases::buildCall(c, cases::Guards::around);
        const std::vector<double> before = cases::outValues(call);
        const standin::CallOutcome outcome =
            standin::callPlugin(entry, c.nlhs, static_cast<int>(call.prhs.size()), call.prhs.data());
        const std::string problems = cases::mismatch(c, before, call, outcome);
        report.check(problems.empty(), name + ": " + c.name + ": " + problems);
        digests << sweep::digestLine(name, c.name, sweep::digest(outcome, cases::outValues(call)))
                << "\n";
    }
}

}  // namespace host_checks

#endif
