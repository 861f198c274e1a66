// A plug-in that does nothing: what the host's call costs by itself, for
// the Octave benchmark's per-call table.
#include "mexapi.h"

extern "C" void mexFunction(int, mxArray*[], int, const mxArray*[]) {}
