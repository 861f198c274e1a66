// The Windows test host's plug-in call and error call: the error call
// long-jumps back into callPlugin, abandoning the plug-in's frames the way a
// C host abandons a call.  Nothing on those frames has a destructor (the
// plug-ins hold no such objects, and the error call has copied its message
// before it jumps), so nothing is skipped that should have run.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "hostmodel.hpp"

namespace {

// The call in progress, whose setjmp the error call returns to.
std::jmp_buf* activeCall = nullptr;
std::string lastMessage;

}  // namespace

extern "C" void mexErrMsgTxt(const char* message)
{
    standin::logQuery("mexErrMsgTxt", nullptr);
    if (!activeCall) {
        std::fprintf(stderr, "mexErrMsgTxt outside a plug-in call: %s\n", message);
        std::abort();
    }
    lastMessage = message;
    std::longjmp(*activeCall, 1);
}

namespace standin {

CallOutcome callPlugin(MexFunction entry, int nlhs, int nrhs, const mxArray* const* prhs)
{
    mxArray* plhs[8] = {};
    std::jmp_buf call;
    std::jmp_buf* const outer = activeCall;
    activeCall = &call;
    if (setjmp(call) != 0) {
        activeCall = outer;
        return {true, lastMessage};
    }
    entry(nlhs, plhs, nrhs, const_cast<const mxArray**>(prhs));
    activeCall = outer;
    return {};
}

}  // namespace standin
