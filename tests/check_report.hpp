// The tally of the test hosts that run without a test framework (the
// Windows hosts under Wine, the Mach-O host): each failed check prints one
// FAIL line, and the host's exit status comes from the count.
#ifndef CHECK_REPORT_HPP
#define CHECK_REPORT_HPP

#include <cstdio>
#include <string>

namespace host_checks {

class Report {
public:
    bool check(bool ok, const std::string& what)
    {
        ++checks_;
        if (!ok) {
            ++failures_;
            std::printf("FAIL %s\n", what.c_str());
        }
        return ok;
    }
    int checks() const { return checks_; }
    int failures() const { return failures_; }

private:
    int checks_ = 0;
    int failures_ = 0;
};

}  // namespace host_checks

#endif
