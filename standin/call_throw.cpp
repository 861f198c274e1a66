// The stand-in host's plug-in call and error call (built as libmex.so): the
// error call throws, and the call unwinds back to callPlugin, as a C++ host
// does.  The plug-ins hold no objects with destructors, so nothing is lost.
#include "hostmodel.hpp"

namespace {
struct ErrorCall {
    std::string message;
};
}  // namespace

extern "C" void mexErrMsgTxt(const char* message)
{
    standin::logQuery("mexErrMsgTxt", nullptr);
    throw ErrorCall{message};
}

namespace standin {

CallOutcome callPlugin(MexFunction entry, int nlhs, int nrhs, const mxArray* const* prhs)
{
    mxArray* plhs[8] = {};
    try {
        entry(nlhs, plhs, nrhs, const_cast<const mxArray**>(prhs));
    } catch (const ErrorCall& error) {
        return {true, error.message};
    }
    return {};
}

}  // namespace standin
