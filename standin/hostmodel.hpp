// Stand-in host: a small model of the host's arrays and of its plug-in call,
// for building and testing the plug-ins where the real host is absent.  It
// implements only what the gateways rely on (data pointers, sizes, class and
// storage flags, scalar values, an error call that ends the call) and is
// never part of a deliverable.
#ifndef STANDIN_HOSTMODEL_HPP
#define STANDIN_HOSTMODEL_HPP

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "mexapi.h"

namespace standin {

enum class ClassId { double_, single, int32, char_, logical, cell };

}  // namespace standin

// One host array handle.  Several handles may share one storage block, as
// the host's copy-on-write variables do.  Storage holds exactly `capacity`
// doubles (the element count, or the stored nonzeros of a sparse array), so
// a memory checker sees any access past it.
struct mxArray_tag {
    standin::ClassId classId = standin::ClassId::double_;
    bool complex = false;
    bool sparse = false;
    std::vector<std::size_t> dims{0, 0};
    std::shared_ptr<double[]> storage;
    std::size_t capacity = 0;
};

namespace standin {

using MexFunction = void (*)(int, mxArray*[], int, const mxArray*[]);

std::size_t elementCount(const std::vector<std::size_t>& dims);

// A handle that owns its array.
using Array = std::unique_ptr<mxArray>;

// A real double array of the given dimensions holding `values` in
// column-major order (padded with zeros, or cut, to the element count).
Array makeDouble(std::vector<std::size_t> dims, const std::vector<double>& values = {});
Array makeRow(const std::vector<double>& values);
Array makeScalar(double value);
// Any class, complexity and sparsity; sparse arrays store `nonzeros` values.
Array makeArray(ClassId classId, std::vector<std::size_t> dims, bool complex = false,
                bool sparse = false, std::size_t nonzeros = 0);
// A second handle on the same storage, optionally with other dimensions
// (which must not need more elements than the storage holds).
Array shareOf(const mxArray& array);
Array shareOf(const mxArray& array, std::vector<std::size_t> dims);

// The stored values, for comparison.
std::vector<double> contents(const mxArray& array);

// One host function call made by a gateway, for checking the query order.
struct Query {
    std::string function;
    const mxArray* array;
};
void startQueryLog();
std::vector<Query> stopQueryLog();
void logQuery(const char* function, const mxArray* array);

struct CallOutcome {
    bool refused = false;
    std::string message;  // the text given to the error call
};

// Calls a plug-in's entry point as the host does; an error call ends the
// call and is reported in the outcome.
CallOutcome callPlugin(MexFunction entry, int nlhs, int nrhs, const mxArray* const* prhs);

}  // namespace standin

#endif
