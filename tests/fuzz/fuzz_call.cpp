#include "fuzz_call.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace fuzzcall {

namespace {

using standin::ClassId;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Values that sit on the edges the gateways and kernels must handle.
const double specialValues[] = {
    nan, -nan, inf, -inf, 1e308, -1e308, std::numeric_limits<double>::max(),
    0.5, 1.5, 2.5, -0.5, -0.9, 1.9, 2.7, 0.99, -0.0, 0.0,
    2147483647.0, -2147483647.0, -2147483648.0, 2147483648.0, -2147483649.0,
    4294967297.0, 4294967298.0, 2147483647.9, -2147483648.9,
    1e16, -1e16, 1e-300, std::numeric_limits<double>::denorm_min(),
    0.9999999999999999, 1.0000000000000002, 9007199254740992.0, 0.3, 0.1, -0.03,
    1e-16, 3.5, 5.25, 100.0, -100.0, 1e300, 16.0, 32.0,
};
constexpr std::size_t specialCount = sizeof specialValues / sizeof specialValues[0];

// Shapes of arrays too large to allocate: 2^31 or more elements, rows or
// columns, and the largest count the gateways accept, 2^31 - 1 elements.
// None of them has storage.
const std::vector<std::size_t> hugeShapes[] = {
    {1, 2147483648u}, {2147483648u, 1}, {0, 2147483648u}, {2147483648u, 0},
    {65536, 32768},   {65536, 65536},   {1, 4294967301u}, {46341, 46341},
    {2, 1073741824u}, {1, 2, 1073741824u}, {2147483647u, 1}, {1, 2147483647u},
};
constexpr std::size_t hugeCount = sizeof hugeShapes / sizeof hugeShapes[0];

// A forward cursor over borrowed bytes, which must outlive it. Running out is not an error: byte()
// then gives 0 and value() gives 1.0, so any input, even an empty one, decodes to a complete call.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool exhausted() const { return pos_ >= size_; }
    std::uint8_t byte() { return exhausted() ? 0 : data_[pos_++]; }

    // Mostly 0 .. 12; now and then up to 213, for the vector paths' blocks.
    std::size_t size()
    {
        // Bytes below 200 wrap into 0 .. 12. From 200 on the size grows in steps of 16: 200 gives
        // 13, 201 gives 29 and 255 gives 893.
        const std::uint8_t b = byte();
        return b < 200 ? b % 13 : 13 + std::size_t{b - 200u} * 16;
    }

    // Small integers (selectors, shifts, widths), edge values, or any
    // double at all.
    double value()
    {
        if (exhausted())
            return 1.0;
        const std::uint8_t b = byte();
        // Twelve small integers, -2 .. 9: byte 0 gives -2 and byte 95 gives 9.
        if (b < 96)
            return static_cast<double>(b % 12) - 2.0;
        // These 128 byte values outnumber the table's entries, so every special value can be
        // reached.
        if (b < 224)
            return specialValues[(b - 96u) % specialCount];
        // Takes eight more bytes as the raw bits of a double, so NaN payloads and subnormals can
        // occur. If the input ends part way, the remaining bytes are 0.
        double raw = 0.0;
        std::uint8_t bytes[sizeof raw] = {};
        for (std::uint8_t& x : bytes)
            x = byte();
        std::memcpy(&raw, bytes, sizeof raw);
        return raw;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

ClassId classOf(std::uint8_t b)
{
    // Remainders 0 .. 10 all give double, 11 chances in 16, so most arguments get past a gateway's
    // class check while the other classes still turn up.
    switch (b % 16) {
    case 11: return ClassId::single;
    case 12: return ClassId::int32;
    case 13: return ClassId::char_;
    case 14: return ClassId::logical;
    case 15: return ClassId::cell;
    default: return ClassId::double_;
    }
}

const char* className(ClassId c)
{
    switch (c) {
    case ClassId::double_: return "double";
    case ClassId::single: return "single";
    case ClassId::int32: return "int32";
    case ClassId::char_: return "char";
    case ClassId::logical: return "logical";
    case ClassId::cell: return "cell";
    }
    return "?";
}

// Dimensions from a shape byte; `huge` is set for the shapes without storage.
std::vector<std::size_t> decodeShape(Reader& in, bool& huge)
{
    huge = false;
    // Shapes 4 and 9 have no case of their own and fall to the default, which makes row vectors
    // twice as likely as any other shape.
    const std::uint8_t shape = in.byte() % 10;
    switch (shape) {
    case 0: return {0, 0};
    case 1: return {0, in.size()};
    case 2: return {in.size(), 0};
    case 3: return {1, 1};
    case 5: return {in.size(), 1};
    case 6: {
        const std::size_t m = in.size();
        return {m, in.size()};
    }
    case 7: {
        // Three or four dimensions, each small.
        std::vector<std::size_t> dims(3 + in.byte() % 2);
        for (std::size_t& d : dims)
            d = in.byte() % 5;
        return dims;
    }
    case 8:
        // The caller has to test this flag before it allocates: the dimensions returned here are
        // only to be claimed, not stored.
        huge = true;
        return hugeShapes[in.byte() % hugeCount];
    default: return {1, in.size()};
    }
}

}  // namespace

// The same bytes give the same call, so a saved input replays. The order of the reads is the input
// format: moving, adding or dropping one changes what existing inputs mean.
DecodedCall decode(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    DecodedCall call;
    const int nrhs = in.byte() % 8;
    // Gives -1 .. 2, so a negative output count is tried as well.
    call.nlhs = in.byte() % 4 - 1;
    for (int a = 0; a < nrhs; ++a) {
        const ClassId classId = classOf(in.byte());
        const std::uint8_t flags = in.byte();
        // All three bits must be set, so one flags value in eight is complex, and likewise one in
        // eight is sparse. Sharing needs two bits, one value in four.
        const bool complex = (flags & 0x07) == 0x07;
        const bool sparse = (flags & 0x38) == 0x38;
        standin::Array array;
        if ((flags & 0xc0) == 0xc0 && a > 0) {
            // The same variable again, or a reshaped view of it: a second
            // handle on the earlier argument's storage, never needing more
            // elements than that storage holds.
            const std::uint8_t pick = in.byte();
            // a is above 0 here, which keeps the remainder defined and picks an earlier argument.
            // The class, complex and sparse choices read above go unused on this path.
            const mxArray& source = *call.arrays[pick % a];
            array = standin::shareOf(source);
            if (pick & 0x80) {
                bool huge = false;
                std::vector<std::size_t> dims = decodeShape(in, huge);
                // The huge test is needed besides the count: a shape such as 0 by 2147483648 has
                // no elements and would pass the capacity test. When a view is turned down, the
                // plain share made above stays.
                if (!huge && !source.sparse && standin::elementCount(dims) <= source.capacity)
                    array = standin::shareOf(source, dims);
            }
        } else {
            bool huge = false;
            std::vector<std::size_t> dims = decodeShape(in, huge);
            if (huge) {
                // The array is made with no dimensions and given the huge ones afterwards. Passing
                // them to makeArray would ask for storage for billions of elements.
                array = standin::makeArray(classId, {});
                array->dims = dims;
                array->complex = complex;
                array->sparse = sparse;
            } else {
                // The count byte is consumed for sparse arrays only, so the sparse flag also
                // shifts where the values start.
                const std::size_t nonzeros = sparse ? in.size() : 0;
                array = standin::makeArray(classId, dims, complex, sparse, nonzeros);
                // Once the input runs out, the values read so far repeat, so
                // a short input still gives long vectors with a pattern
                // (selectors 1, 2, 1, 2, ... name mixed rows).
                const std::size_t stored = array->capacity * (complex ? 2 : 1);
                // Counts the values taken from the input, and stops growing once that is
                // exhausted. With 1 and 2 read, element 2 copies element 0 and element 3 copies
                // element 1. If nothing was left to begin with, it stays 0 and the elements become
                // 1.0, which also avoids a remainder by zero.
                std::size_t given = 0;
                for (std::size_t i = 0; i < stored; ++i) {
                    if (!in.exhausted())
                        given = i + 1;
                    array->storage[i] = given > i  ? in.value()
                                        : given > 0 ? array->storage[i % given]
                                                    : 1.0;
                }
            }
        }
        // The plain pointer must be taken before the handle is moved away. Both lists grow
        // together, so index a names the same argument in each, and the handles in arrays keep the
        // pointers in prhs valid.
        call.prhs.push_back(array.get());
        call.arrays.push_back(std::move(array));
    }
    return call;
}

std::string describe(const DecodedCall& call)
{
    std::ostringstream text;
    // Seventeen significant digits tell any two different finite doubles apart, so a printed value
    // can be typed back exactly.
    text.precision(17);
    text << "nlhs " << call.nlhs << ", nrhs " << call.prhs.size() << "\n";
    for (std::size_t a = 0; a < call.arrays.size(); ++a) {
        const mxArray& x = *call.arrays[a];
        text << "  arg " << a + 1 << ": " << className(x.classId) << (x.complex ? " complex" : "")
             << (x.sparse ? " sparse" : "") << " dims";
        for (std::size_t d : x.dims)
            text << " " << d;
        for (std::size_t b = 0; b < a; ++b)
            if (sameStorage(x, *call.arrays[b]))
                text << " (shares arg " << b + 1 << ")";
        text << (x.storage ? "" : " (no storage)") << " [";
        // Long arrays are cut at 24 values. The loop reads storage without a null test, so it
        // relies on capacity being 0 wherever there is no storage.
        const std::size_t shown = x.capacity < 24 ? x.capacity : 24;
        for (std::size_t i = 0; i < shown; ++i)
            text << (i ? " " : "") << x.storage[i];
        text << (shown < x.capacity ? " ...]" : "]") << "\n";
    }
    return text.str();
}

std::size_t elementsOf(const mxArray& array)
{
    // Without this test an array with no dimensions would count as one element, the value of an
    // empty product.
    if (array.dims.empty())
        return 0;
    std::size_t count = 1;
    for (std::size_t d : array.dims)
        count *= d;
    return count;
}

std::size_t rowsOf(const mxArray& array) { return array.dims.empty() ? 0 : array.dims[0]; }

// All dimensions after the first are folded into the columns, as mxGetN does: 3 by 4 by 2 has 8
// columns.
std::size_t columnsOf(const mxArray& array)
{
    if (array.dims.size() < 2)
        return 0;
    std::size_t count = 1;
    for (std::size_t d = 1; d < array.dims.size(); ++d)
        count *= array.dims[d];
    return count;
}

double scalarOf(const mxArray& array)
{
    if (array.classId == ClassId::cell || array.capacity == 0)
        return 0.0;
    return array.storage[0];
}

bool isRealFullDouble(const mxArray& array)
{
    return array.classId == ClassId::double_ && !array.complex && !array.sparse;
}

// An empty array without storage does not count as lacking it, since there is nothing to read: 0
// by 2147483648 gives false.
bool lacksStorage(const mxArray& array)
{
    return !array.storage && elementsOf(array) > 0;
}

bool sameStorage(const mxArray& a, const mxArray& b)
{
    // The null test keeps two arrays without storage from passing as shares of each other.
    return a.storage && a.storage.get() == b.storage.get();
}

bool truncatesIntoInt32(double value)
{
    if (!std::isfinite(value))
        return false;
    // The range is tested after truncation, so 2147483647.9 and -2147483648.9 fit while
    // 2147483648.0 does not. Both limits are exact as doubles.
    const double whole = std::trunc(value);
    return whole >= -2147483648.0 && whole <= 2147483647.0;
}

std::int32_t linuxIntegerArgument(double value)
{
    // Casting a double that does not fit is undefined in C++, so the cast is guarded. The fallback
    // is what the x86 conversion instruction yields for NaN and out-of-range values: 2147483648.0
    // becomes -2147483648.
    return truncatesIntoInt32(value) ? static_cast<std::int32_t>(std::trunc(value))
                                     : std::numeric_limits<std::int32_t>::min();
}

// Keeps one copy per distinct storage, not per argument. Arguments that overlap in the call thus
// overlap in the model too, and a write through one is seen through the other. The host pointers
// are borrowed, so the call must outlive the model.
ModelMemory::ModelMemory(const DecodedCall& call)
{
    for (const standin::Array& array : call.arrays) {
        const double* host = array->storage.get();
        const std::size_t doubles = array->capacity * (array->complex ? 2 : 1);
        std::size_t b = 0;
        while (b < blocks_.size() && blocks_[b].host != host)
            ++b;
        if (b == blocks_.size())
            blocks_.push_back({host, 0, {}});
        // A share never holds more than the first handle on its storage.
        if (doubles > blocks_[b].doubles) {
            blocks_[b].doubles = doubles;
            blocks_[b].model.assign(host, host + doubles);
        }
        // Arguments without storage all land in one block with a null host. The flag records this,
        // so data() can return null for them.
        argBlock_.emplace_back(b, host != nullptr);
    }
}

// The argument index counts from 0, and at() throws when it is out of range. The pointer is
// writable although the method is const, so a reference can leave its results in the model.
double* ModelMemory::data(std::size_t a) const
{
    const auto& [block, valid] = argBlock_.at(a);
    return valid ? const_cast<double*>(blocks_[block].model.data()) : nullptr;
}

namespace {

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Returns an empty string when all count elements agree, which the callers take as success. With
// count 0 neither pointer is read.
std::string firstDifference(std::size_t block, const double* got, const double* want,
                            std::size_t count, const char* wantName)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Bit for bit, NaNs included: every path fixes the order of the
        // operands, so a NaN's sign and payload are part of the result.
        if (std::memcmp(&got[i], &want[i], sizeof(double)) == 0)
            continue;
        std::ostringstream text;
        text.precision(17);
        // The bits are printed as well because differing NaNs can look the same in decimal.
        text << "storage block " << block << " element " << i << " is " << got[i] << ", "
             << wantName << " gives " << want[i] << " (bits " << std::hex << bitsOf(got[i])
             << " and " << bitsOf(want[i]) << ")";
        return text.str();
    }
    return "";
}

}  // namespace

// Blocks are paired by index, so both models must come from the same call, which gives them the
// same blocks in the same order.
std::string ModelMemory::differenceFrom(const ModelMemory& other) const
{
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        const std::string difference = firstDifference(
            b, blocks_[b].model.data(), other.blocks_[b].model.data(), blocks_[b].doubles,
            "the reference");
        if (!difference.empty())
            return difference;
    }
    return "";
}

// Reads the live argument storage, so it belongs after the gateway has run and the reference has
// updated the model. Inputs are covered too: a stray write to one shows up as a difference.
std::string ModelMemory::differenceFromHost() const
{
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        const std::string difference = firstDifference(
            b, blocks_[b].host, blocks_[b].model.data(), blocks_[b].doubles, "the model");
        if (!difference.empty())
            return difference;
    }
    return "";
}

// Does not return. The abort makes the fuzzer record the input as a crash. The arguments are
// printed as they are now, so values the gateway has overwritten appear in their new state.
void mismatch(const DecodedCall& call, const std::string& what)
{
    std::fprintf(stderr, "\nGATEWAY MISMATCH: %s\n%s", what.c_str(), describe(call).c_str());
    std::abort();
}

// An empty expected message means the call should run. The model must already hold the result the
// reference gives, because memory is compared after refused calls as well.
void checkCall(const DecodedCall& call, standin::MexFunction entry, const QueryList& firstQueries,
               bool countsRefused, const std::string& expected, const ModelMemory& model)
{
    // FUZZ_PRINT_CALLS=1 shows each call and its outcome, to read a seed or
    // a finding replayed by hand.
    const bool print = std::getenv("FUZZ_PRINT_CALLS") != nullptr;
    if (print)
        std::fprintf(stderr, "%s", describe(call).c_str());
    standin::startQueryLog();
    const standin::CallOutcome outcome =
        standin::callPlugin(entry, call.nlhs, static_cast<int>(call.prhs.size()), call.prhs.data());
    const std::vector<standin::Query> queries = standin::stopQueryLog();
    if (print)
        std::fprintf(stderr, "  -> %s\n", outcome.refused ? outcome.message.c_str() : "runs");

    // Both tests are needed: a refusal with an empty message would match an empty expectation on
    // the text alone.
    if (outcome.refused != !expected.empty() || outcome.message != expected)
        mismatch(call, "message \"" + outcome.message + "\", expected \"" + expected + "\"");
    const std::string difference = model.differenceFromHost();
    if (!difference.empty())
        mismatch(call, difference);

    // The queries, as (function, argument position).
    QueryList made;
    for (const standin::Query& q : queries) {
        // Stays -1 for a query whose array is none of the arguments, as with the error call.
        int position = -1;
        for (std::size_t a = 0; a < call.prhs.size(); ++a)
            if (call.prhs[a] == q.array)
                position = static_cast<int>(a);
        made.emplace_back(q.function, position);
    }
    // Here the error call must be the sole host call, so the fixed first queries do not apply and
    // the check ends early.
    if (countsRefused) {
        if (made != QueryList{{"mexErrMsgTxt", -1}})
            mismatch(call, "a count refusal asked the host for more than the error call");
        return;
    }
    // Only the start of the log is fixed; further queries may follow. The size test must come
    // first, because std::equal reads as many entries of made as firstQueries has.
    if (made.size() < firstQueries.size() ||
        !std::equal(firstQueries.begin(), firstQueries.end(), made.begin()))
        mismatch(call, "the first host queries are not the gateway's fixed ones, in order");
    if (!expected.empty() && made.back().first != "mexErrMsgTxt")
        mismatch(call, "the error call was not the last host call");
}

}  // namespace fuzzcall
