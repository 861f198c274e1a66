// Array access functions of the stand-in host (built as libmx.so).
#include <algorithm>
#include <cstring>

#include "hostmodel.hpp"

namespace standin {

namespace {
// Off until startQueryLog, so host calls made outside a start and stop pair leave no entries.
bool logging = false;
// The log is a function-local static, built on first use, so it exists even if a host function
// runs during another unit's static initialisation.
std::vector<Query>& queryLog()
{
    static std::vector<Query> log;
    return log;
}
}  // namespace

std::size_t elementCount(const std::vector<std::size_t>& dims)
{
    // The product starts at 1, so an empty list of dimensions needs its own answer of 0 below; {2,
    // 3, 4} gives 24 and {3, 0} gives 0.
    std::size_t count = 1;
    for (std::size_t d : dims)
        count *= d;
    return dims.empty() ? 0 : count;
}

Array makeArray(ClassId classId, std::vector<std::size_t> dims, bool complex, bool sparse,
                std::size_t nonzeros)
{
    Array array(new mxArray);
    array->classId = classId;
    array->complex = complex;
    array->sparse = sparse;
    array->dims = std::move(dims);
    array->capacity = sparse ? nonzeros : elementCount(array->dims);
    // Complex data is modelled as real and imaginary halves in one block.
    const std::size_t blocks = complex ? 2 : 1;
    // With no capacity the storage stays null, and mxGetPr then returns null for this handle.
    if (array->capacity > 0) {
        array->storage.reset(new double[array->capacity * blocks]);
        std::fill_n(array->storage.get(), array->capacity * blocks, 0.0);
    }
    return array;
}

Array makeDouble(std::vector<std::size_t> dims, const std::vector<double>& values)
{
    Array array = makeArray(ClassId::double_, std::move(dims));
    // Values beyond the capacity are dropped, and missing ones keep the zeros makeArray wrote: {1,
    // 3} with the single value 5 holds 5, 0, 0. A capacity of 0 copies nothing, so the null
    // storage is not touched.
    std::copy_n(values.begin(), std::min(values.size(), array->capacity), array->storage.get());
    return array;
}

Array makeRow(const std::vector<double>& values) { return makeDouble({1, values.size()}, values); }

Array makeScalar(double value) { return makeDouble({1, 1}, {value}); }

Array shareOf(const mxArray& array) { return shareOf(array, array.dims); }

Array shareOf(const mxArray& array, std::vector<std::size_t> dims)
{
    // Copying the handle copies its shared_ptr, so a write through one handle shows in the other,
    // and the block lives until the last handle is gone.
    Array share(new mxArray(array));
    share->dims = std::move(dims);
    // Capacity can shrink but not grow past the block: six doubles seen as {1, 4} give 4, seen as
    // {1, 9} still 6. A sparse array keeps its count of nonzeros, which its dimensions don't
    // determine.
    if (!share->sparse)
        share->capacity = std::min(share->capacity, elementCount(share->dims));
    return share;
}

std::vector<double> contents(const mxArray& array)
{
    const double* data = array.storage.get();
    // Capacity counts elements, not both halves, so a complex array yields its real half only.
    return data ? std::vector<double>(data, data + array.capacity) : std::vector<double>{};
}

void startQueryLog()
{
    queryLog().clear();
    logging = true;
}

std::vector<Query> stopQueryLog()
{
    logging = false;
    // The moved-from log is cleared by the next startQueryLog before anything is added.
    return std::move(queryLog());
}

void logQuery(const char* function, const mxArray* array)
{
    if (logging)
        queryLog().push_back({function, array});
}

}  // namespace standin

using standin::ClassId;
using standin::logQuery;

extern "C" {

double* mxGetPr(const mxArray* array)
{
    logQuery("mxGetPr", array);
    return array->storage.get();  // null for an array without storage
}

size_t mxGetM(const mxArray* array)
{
    logQuery("mxGetM", array);
    return array->dims.empty() ? 0 : array->dims[0];
}

size_t mxGetN(const mxArray* array)
{
    logQuery("mxGetN", array);
    // Every dimension after the first counts as columns, as the host does.
    size_t columns = 1;
    // Dimensions {2, 3, 4} give 12 columns.
    for (size_t d = 1; d < array->dims.size(); ++d)
        columns *= array->dims[d];
    return array->dims.size() < 2 ? 0 : columns;
}

size_t mxGetNumberOfElements(const mxArray* array)
{
    logQuery("mxGetNumberOfElements", array);
    return standin::elementCount(array->dims);
}

double mxGetScalar(const mxArray* array)
{
    logQuery("mxGetScalar", array);
    // The first stored value (the real part of a complex one), 0 if none.
    if (array->classId == ClassId::cell || array->capacity == 0)
        return 0.0;
    return array->storage[0];
}

bool mxIsDouble(const mxArray* array)
{
    logQuery("mxIsDouble", array);
    return array->classId == ClassId::double_;
}

bool mxIsComplex(const mxArray* array)
{
    logQuery("mxIsComplex", array);
    return array->complex;
}

bool mxIsSparse(const mxArray* array)
{
    logQuery("mxIsSparse", array);
    return array->sparse;
}

}  // extern "C"
