// What the two gateway fuzz targets share: turning fuzz input into one host
// call through the stand-in host, a model copy of every storage block the
// call can reach, the host's meaning of sizes and scalars, and the check of
// one call's outcome against the model.
//
// Input format (bytes read from the front; past the end every byte is 0,
// and an array's values repeat those it was given, or are 1.0 if none):
//   nrhs = byte % 8, nlhs = byte % 4 - 1
//   per argument:
//     class byte    % 16: 0-10 double, 11 single, 12 int32, 13 char,
//                   14 logical, 15 cell
//     flags byte    bits 0-2 all set: complex; bits 3-5 all set: sparse;
//                   bits 6-7 both set: shares the storage of an earlier
//                   argument, then a byte picks which and whether the share
//                   takes a shape of its own (a reshaped view)
//     shape byte    % 10: 0x0, 0xA, Ax0, 1x1, 1xA, Ax1, AxB, N-d, huge,
//                   1xA; sizes follow as bytes (decodeSize)
//     nonzeros      a size byte, sparse arrays only
//     values        one per stored double (decodeValue)
// Set FUZZ_PRINT_CALLS=1 to see each decoded call and its outcome.
// "Huge" arrays have dimensions of 2^31 or more elements (or rows or
// columns), or exactly 2^31 - 1 elements, and no storage, as an array too
// large to allocate here.  A call whose checks all pass and that would then
// read or write such an array's elements cannot be modelled; each target
// skips it (the gateway is not called).
#ifndef TESTS_FUZZ_FUZZ_CALL_HPP
#define TESTS_FUZZ_FUZZ_CALL_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hostmodel.hpp"

namespace fuzzcall {

struct DecodedCall {
    int nlhs = 0;
    std::vector<standin::Array> arrays;
    std::vector<const mxArray*> prhs;
};

DecodedCall decode(const std::uint8_t* data, std::size_t size);
std::string describe(const DecodedCall& call);

// The host's view of an array, computed here from the array model rather
// than through the host functions the gateway calls.
std::size_t elementsOf(const mxArray& array);
std::size_t rowsOf(const mxArray& array);
std::size_t columnsOf(const mxArray& array);  // every dimension after the first
double scalarOf(const mxArray& array);        // first stored value, 0 if none
bool isRealFullDouble(const mxArray& array);
bool sameStorage(const mxArray& a, const mxArray& b);
// Whether the array claims elements but has no storage (a huge array).
bool lacksStorage(const mxArray& array);

// A double whose truncation toward zero is a 32-bit integer.
bool truncatesIntoInt32(double value);
// The 64-bit Linux integer argument: the truncation, or INT32_MIN for NaN,
// infinities and truncations outside the 32-bit range.
std::int32_t linuxIntegerArgument(double value);

// A copy of every storage block the call's arrays point into, taken before
// the call; the model computes on it with the same sharing as the host's.
class ModelMemory {
public:
    explicit ModelMemory(const DecodedCall& call);
    // The model's data pointer for argument `a` (null where the host's is).
    double* data(std::size_t a) const;
    // The first difference between the host's blocks and the model's, bit
    // for bit (NaNs too), or "" when they agree.
    std::string differenceFromHost() const;
    // The same between two model copies of one call.
    std::string differenceFrom(const ModelMemory& other) const;

private:
    struct Block {
        const double* host;
        std::size_t doubles;
        std::vector<double> model;
    };
    std::vector<Block> blocks_;
    std::vector<std::pair<std::size_t, std::size_t>> argBlock_;  // (block, valid)
};

using QueryList = std::vector<std::pair<std::string, int>>;

// Calls the entry point and checks, aborting with a description on the
// first mismatch: the exact message (`expected` empty: no refusal), the
// host's storage equal to the model's, and the host queries the gateway
// makes first (`firstQueries`; a count refusal must make none at all).
// Aborts with a description of the call and of what went wrong.
[[noreturn]] void mismatch(const DecodedCall& call, const std::string& what);

void checkCall(const DecodedCall& call, standin::MexFunction entry, const QueryList& firstQueries,
               bool countsRefused, const std::string& expected, const ModelMemory& model);

}  // namespace fuzzcall

#endif
