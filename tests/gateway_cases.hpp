// The gateways' case tables, shared by every host that runs them: the
// Linux tests drive the built .mexa64 files through the stand-in host, and
// the Windows test host drives the DLLs.  Each row is one call: its
// arguments, and either the values Out must hold afterwards or the message
// that must refuse it (with Out unchanged unless the row says otherwise).
#ifndef TESTS_GATEWAY_CASES_HPP
#define TESTS_GATEWAY_CASES_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "hostmodel.hpp"

namespace cases {

// One argument of a call.
struct ArgumentArray {
    standin::ClassId classId = standin::ClassId::double_;
    std::vector<std::size_t> dims;
    std::vector<double> values;  // column-major; padded with zeros
    bool complex = false;
    bool sparse = false;
    // Dimensions only, no storage: models an array too large to allocate
    // here, which the gateway must refuse before touching its data.
    bool noStorage = false;
    // Index of an earlier argument whose storage this one shares (the same
    // variable passed twice), or -1.
    int sharesWith = -1;
};

ArgumentArray row(std::vector<double> values);
ArgumentArray column(std::vector<double> values);
ArgumentArray matrix(std::size_t rows, std::size_t columns, std::vector<double> values = {});
ArgumentArray scalar(double value);
ArgumentArray sameAs(int argument);
ArgumentArray ofClass(standin::ClassId classId, std::vector<std::size_t> dims);
ArgumentArray complexOf(ArgumentArray argument);
ArgumentArray sparseOf(ArgumentArray argument);
ArgumentArray huge(std::vector<std::size_t> dims);

// The builds a row holds for, by their arithmetic and integer conversion:
// the reference rule (IEEE double rounded as written, the 64-bit Linux
// build's double-to-integer rule and 64-bit sizes), which every 64-bit
// build follows, or x87 (the 32-bit Windows build).
enum class Platform { any, reference, x87 };

struct GatewayCase {
    std::string name;
    int nlhs = 0;
    std::vector<ArgumentArray> args;  // nrhs is args.size()
    // Empty: the call must return normally and Out must hold `out`.
    // Otherwise the exact text the error call must receive.
    std::string message;
    // Out afterwards.  Left empty for a refused call: Out unchanged.
    std::vector<double> out;
    Platform platform = Platform::any;
};

std::vector<GatewayCase> vfirCases();
std::vector<GatewayCase> rsumCases();

bool appliesTo(const GatewayCase& c, Platform platform);

// The handles of one call, kept alive together.  With guards, the storage
// of each argument (of no elements too, which then points between guard
// words alone) sits between guard words of a fixed pattern, which the
// plug-in must leave as they are.
struct Call {
    std::vector<standin::Array> arrays;
    std::vector<const mxArray*> prhs;
    struct Guarded {
        std::size_t argument;  // its position in prhs
        const double* data;  // the argument's first element
        std::size_t length;  // its doubles (both halves of complex data)
    };
    std::vector<Guarded> guarded;
};
enum class Guards { none, around };
constexpr std::size_t guardWords = 8;
Call buildCall(const GatewayCase& c, Guards guards = Guards::none);

// The arguments whose guard words the call changed, as text; empty when
// every guard word is intact.
std::string brokenGuards(const Call& call);

// Out's stored values, taken before the call (none for a call without
// arguments).
std::vector<double> outValues(const Call& call);

// How a call of row c went wrong, given Out before it and the outcome: the
// message or return that differs from the row's, and Out when it does not
// hold what the row says (the row's values, or its values before a refused
// call), and any guard word changed.  Empty when the call did what the row
// says.
std::string mismatch(const GatewayCase& c, const std::vector<double>& outBefore,
                     const Call& call, const standin::CallOutcome& outcome);

// Bit-for-bit equality of two vectors of doubles, any NaN matching any NaN.
bool sameValues(const std::vector<double>& a, const std::vector<double>& b);
std::string describe(const std::vector<double>& values);

}  // namespace cases

#endif
