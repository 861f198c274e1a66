// The host's plug-in interface, as far as these gateways use it.
//
// Written for this project from the documented behaviour of the host
// functions: an opaque array handle, data pointers, sizes and scalar values,
// and an error call that reports its text and ends the call (it never returns
// to the gateway).  Sizes are the platform's size_t: 64 bits on x86-64 Linux,
// 32 bits on x86 Windows.  All functions use the C calling convention with
// undecorated names.
#ifndef MEXAPI_H
#define MEXAPI_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;

double* mxGetPr(const mxArray* array);
size_t mxGetM(const mxArray* array);
size_t mxGetN(const mxArray* array);
size_t mxGetNumberOfElements(const mxArray* array);
double mxGetScalar(const mxArray* array);
bool mxIsDouble(const mxArray* array);
bool mxIsComplex(const mxArray* array);
bool mxIsSparse(const mxArray* array);
void mexErrMsgTxt(const char* message);

// The plug-in's entry point, called by the host.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

#ifdef __cplusplus
}
#endif

#endif
