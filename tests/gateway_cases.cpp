#include "gateway_cases.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

namespace cases {

using standin::ClassId;

namespace {

// Infinity fails the range checks on Shift, Width and Ahead, and as a selector or Option it must
// be refused as well.
const double inf = std::numeric_limits<double>::infinity();
// Used both as a bad argument and as an expected result; sameValues lets it match a NaN of another
// bit pattern.
const double nan = std::numeric_limits<double>::quiet_NaN();
// The smallest positive value whose truncation no longer fits a signed 32-bit integer. It is exact
// as a double, and so is -two31 - 1, the first whole number below the range.
const double two31 = 2147483648.0;
// Adding 1 or 2 to this is still exact in a double and leaves 1 or 2 in the low 32 bits, which is
// what the Option rows for the two platforms tell apart.
const double two32 = 4294967296.0;

// A count of 2^32 or more, which only a 64-bit size_t holds; rows using it
// hold under the reference rule only.
constexpr std::size_t beyond32Bits(unsigned long long count)
{
    // The explicit cast keeps the braced dimension lists compiling where size_t has 32 bits, since
    // an implicit narrowing there is an error. On such a build 4294967301 becomes 5, so the row's
    // meaning is lost and it must not be run.
    return static_cast<std::size_t>(count);
}

}  // namespace

// An empty list gives 1x0, not 0x0. For k__vfir, which takes N from the columns of Out, that is
// N=0; for k__rsum, which takes N from the rows, it is N=1.
ArgumentArray row(std::vector<double> values)
{
    ArgumentArray s;
    // The size has to be read before the values are moved away on the next line.
    s.dims = {1, values.size()};
    s.values = std::move(values);
    return s;
}

// An empty list gives 0x1, so as Out of k__rsum it means N=0, the reverse of an empty row.
ArgumentArray column(std::vector<double> values)
{
    ArgumentArray s;
    s.dims = {values.size(), 1};
    s.values = std::move(values);
    return s;
}

// The number of values is not checked against the dimensions. buildCall copies as many as fit, so
// matrix(2, 3) without values keeps the contents makeArray gave it, which the 2x3 Out row expects
// to be zeros.
ArgumentArray matrix(std::size_t rows, std::size_t columns, std::vector<double> values)
{
    ArgumentArray s;
    s.dims = {rows, columns};
    s.values = std::move(values);
    return s;
}

ArgumentArray scalar(double value) { return row({value}); }

// The index counts from 0 and must name an earlier argument, because buildCall looks it up among
// the arrays already built and at() throws for a later one. The other fields are ignored for such
// an argument.
ArgumentArray sameAs(int argument)
{
    ArgumentArray s;
    s.sharesWith = argument;
    return s;
}

// Carries no values, so it suits only calls that are refused for the class before an element
// matters.
ArgumentArray ofClass(ClassId classId, std::vector<std::size_t> dims)
{
    ArgumentArray s;
    s.classId = classId;
    s.dims = std::move(dims);
    return s;
}

// Takes its argument by value, so marking a shared table variable such as sig leaves that variable
// real for the other rows. The values given fill only the first capacity doubles of the storage.
ArgumentArray complexOf(ArgumentArray argument)
{
    argument.complex = true;
    return argument;
}

// Also works on a copy. buildCall reserves room for as many nonzeros as there are values, so five
// ones make a sparse array with five stored elements.
ArgumentArray sparseOf(ArgumentArray argument)
{
    argument.sparse = true;
    return argument;
}

// The dimensions are only claimed. A row may use this only where the gateway refuses the call
// before touching elements, or where N=0 means that none are read.
ArgumentArray huge(std::vector<std::size_t> dims)
{
    ArgumentArray s;
    s.dims = std::move(dims);
    s.noStorage = true;
    return s;
}

// A row for one named platform runs only there. Rows whose expected result differs between
// platforms come in pairs, one for each.
bool appliesTo(const GatewayCase& c, Platform platform)
{
    return c.platform == Platform::any || c.platform == platform;
}

namespace {

// A signalling NaN's bit pattern, with the guard's position in its payload.
double guardWord(std::size_t position)
{
    // The exponent bits are all ones and the top fraction bit is clear, which makes the NaN
    // signalling. The position goes into the low 16 bits, so position 3 ends in 0003, and a guard
    // copied over its neighbour is noticed too.
    const std::uint64_t bits = 0x7FF4A5A5A5A50000u + position;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Moves the array's storage into a block with guard words on either side.
// An empty array gets a block of guard words alone, so that its data
// pointer is one a stray read or write of element 0 lands on, not null.
void surroundWithGuards(mxArray& array, std::size_t argument, std::vector<Call::Guarded>& guarded)
{
    // Counted in doubles, not elements: a complex 1x5 array has capacity 5 and takes 10.
    const std::size_t length = array.capacity * (array.complex ? 2 : 1);
    std::shared_ptr<double[]> block(new double[length + 2 * guardWords]);
    for (std::size_t g = 0; g < guardWords; ++g) {
        block[g] = guardWord(g);
        // Positions continue from guardWords behind the data, so the two sides hold different
        // words; brokenGuards relies on the same numbering.
        block[guardWords + length + g] = guardWord(guardWords + g);
    }
    // The old storage must be copied before the assignment below releases it.
    if (length > 0)
        std::copy_n(array.storage.get(), length, block.get() + guardWords);
    // The new pointer owns the whole block but points past the leading guards. Freeing therefore
    // starts at the true beginning of the block, while the gateway sees ordinary data at index 0.
    array.storage = std::shared_ptr<double[]>(block, block.get() + guardWords);
    // Keeps a plain pointer, valid as long as the array, or another one sharing its storage, holds
    // the block.
    guarded.push_back({argument, array.storage.get(), length});
}

}  // namespace

// Gives the damaged arguments by number, counted from 1, or an empty string. Arguments that share
// storage or have none are not in the guarded list; damage around shared storage is reported under
// the argument that first owned it.
std::string brokenGuards(const Call& call)
{
    std::string broken;
    for (const Call::Guarded& g : call.guarded) {
        for (std::size_t w = 0; w < guardWords; ++w) {
            const double before = guardWord(w), after = guardWord(guardWords + w);
            // Compares bytes because a NaN is unequal to itself under ==. The first test looks at
            // the words before the data, the second at those after its last double.
            if (std::memcmp(g.data - guardWords + w, &before, sizeof before) != 0 ||
                std::memcmp(g.data + g.length + w, &after, sizeof after) != 0) {
                broken += (broken.empty() ? "" : ", ") + std::string("argument ") +
                          std::to_string(g.argument + 1);
                // One changed word is enough to name the argument, so it appears once however many
                // of its guards are damaged.
                break;
            }
        }
    }
    return broken;
}

// Builds the arguments in table order, which sharing depends on. Guards go only around arrays that
// own real storage.
Call buildCall(const GatewayCase& c, Guards guards)
{
    Call call;
    for (const ArgumentArray& argument : c.args) {
        standin::Array array;
        if (argument.sharesWith >= 0) {
            // The earlier array already has its guards by now, so the share points into the same
            // guarded block.
            array = standin::shareOf(*call.arrays.at(argument.sharesWith));
        } else if (argument.noStorage) {
            // Made empty first and given its dimensions afterwards, so nothing is allocated for
            // them. For 2^31 doubles makeArray would otherwise have to find 16 GiB.
            array = standin::makeArray(argument.classId, {});
            array->dims = argument.dims;
        } else {
            array = standin::makeArray(argument.classId, argument.dims, argument.complex, argument.sparse,
                                       argument.sparse ? argument.values.size() : 0);
            // Bounded by both counts: surplus values are dropped, and elements without a value
            // keep what makeArray stored.
            for (std::size_t i = 0; i < argument.values.size() && i < array->capacity; ++i)
                array->storage[i] = argument.values[i];
            // Must follow the filling, since the storage is copied into the guarded block. The
            // array is not yet in call.arrays, so the size of that list is this argument's index.
            if (guards == Guards::around)
                surroundWithGuards(*array, call.arrays.size(), call.guarded);
        }
        // The raw pointer is taken before the move, which leaves the local pointer null. It stays
        // valid when the Call is returned, because the array itself does not move.
        call.prhs.push_back(array.get());
        call.arrays.push_back(std::move(array));
    }
    return call;
}

// Out is argument 0 for both gateways. A call without arguments gives an empty list instead of
// reading past the end.
std::vector<double> outValues(const Call& call)
{
    return call.arrays.empty() ? std::vector<double>{} : standin::contents(*call.arrays[0]);
}

namespace {

// How Out differs from what it should hold: every value of both, or for a
// long Out of the right length its first differing element and the count.
std::string outDifference(const std::vector<double>& after, const std::vector<double>& expected)
{
    constexpr std::size_t shownInFull = 16;
    // Lengths that differ are shown in full too, because an element-by-element comparison would
    // have no partner for the surplus.
    if (after.size() != expected.size() || after.size() <= shownInFull)
        return "Out " + describe(after) + ", expected " + describe(expected);
    // Starts one past the end. The caller comes here only after sameValues has failed, so with
    // equal lengths at least one element differs and first ends as a valid index.
    std::size_t first = after.size(), count = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Uses the same test as the whole comparison, so NaN and signed zero count here exactly as
        // they did there.
        if (sameValues({after[i]}, {expected[i]}))
            continue;
        first = std::min(first, i);
        ++count;
    }
    // The index is printed counting from 1, as the host's language does.
    return "Out(" + std::to_string(first + 1) + ") " + describe({after[first]}) + ", expected " +
           describe({expected[first]}) + " (" + std::to_string(count) + " of " +
           std::to_string(after.size()) + " elements differ)";
}

}  // namespace

// Checks the outcome, then Out, then the guard words, and joins what it finds with semicolons, so
// one failure does not hide another. outBefore must come from this same call's Out, read before
// the gateway ran.
std::string mismatch(const GatewayCase& c, const std::vector<double>& outBefore,
                     const Call& call, const standin::CallOutcome& outcome)
{
    std::string problems;
    // The message must match exactly, and a refusal is expected just when the row has a message. A
    // refusal with different wording therefore fails, as does a return where one was due.
    if (outcome.refused != !c.message.empty() || outcome.message != c.message)
        problems += (outcome.refused ? "refused with \"" + outcome.message + "\""
                                     : std::string("returned")) +
                    ", expected " + (c.message.empty() ? "a return" : "\"" + c.message + "\"");
    if (call.arrays.empty())
        return problems;
    // A row without a message expects its own Out, even an empty one. A refused row expects Out
    // unchanged unless it lists values: the selector overwritten during the call is refused after
    // one term and must leave 2 1.
    const std::vector<double>& expected = c.message.empty() || !c.out.empty() ? c.out : outBefore;
    const std::vector<double> after = outValues(call);
    if (!sameValues(after, expected))
        problems += (problems.empty() ? "" : "; ") + outDifference(after, expected);
    const std::string broken = brokenGuards(call);
    if (!broken.empty())
        problems += (problems.empty() ? "" : "; ") + std::string("guard words changed around ") +
                    broken;
    return problems;
}

// Equal means the same bits, except that any NaN matches any NaN. So 0 and -0 differ, which the
// k__rsum row with a window of -0 samples needs in order to insist on +0.
bool sameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(a[i]) && std::isnan(b[i]))
            continue;
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0)
            return false;
    }
    return true;
}

std::string describe(const std::vector<double>& values)
{
    // Seventeen significant digits tell any two different finite doubles apart, so a mismatch in
    // the last bit is visible in the text.
    std::ostringstream text;
    text.precision(17);
    text << "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        text << (i ? " " : "") << values[i];
    text << "]";
    return text.str();
}

// k__vfir(Out, Signal, Bank, Select, Shift).  Bank values are column-major:
// matrix(2, 3, {1, 2, 10, 20, 100, 200}) holds rows 1 10 100 and 2 20 200.
std::vector<GatewayCase> vfirCases()
{
    // Powers of two against taps that are powers of ten make a wrong term easy to spot. With Shift
    // 0, Out(3) is 4*1 + 2*10 + 1*100 = 124; with Shift 1, Out(1) is 2*1 + 1*10 = 12, as terms
    // outside the signal are left out.
    const auto sig = row({1, 2, 4, 8, 16});
    // One row of three columns, so K=3 and 1 is the only whole selector value allowed.
    const auto taps = row({1, 10, 100});
    // Serves as Select, choosing row 1 throughout, and as an Out that is not zero: the results
    // then come out one higher, 13 where zeros5 gives 12, which shows that the kernel adds to Out.
    const auto ones5 = row({1, 1, 1, 1, 1});
    const auto zeros5 = row({0, 0, 0, 0, 0});
    // Expected even if a result is also asked for, since the argument count is checked first.
    const std::string fiveIn = "K__VFIR requires five input arguments.";
    // Only a positive result count is refused; -1 passes and the call runs.
    const std::string zeroOut = "K__VFIR requires zero output arguments.";
    // Covers rows, columns, elements and the product of Bank's dimensions: 65536 x 32768 is
    // exactly 2^31. An Out with no rows but 2^31 columns is refused as well.
    const std::string tooLarge = "K__VFIR: arrays of 2^31 or more elements are not supported.";
    // The range applies after truncation toward zero, so 2147483647.9 and -2147483648.9 are
    // accepted while 2^31 and -2^31-1 are not.
    const std::string badShift =
        "K__VFIR: Shift must be finite and within the 32-bit integer range.";
    // The selector is compared before it is truncated. With three rows 2.5 picks row 2, but with
    // one row 1.5 is refused although it would truncate to 1.
    const std::string badSelect =
        "K__VFIR: each Select value must lie between 1 and the number of rows of Bank.";

    // A row gives its name, result count, arguments, message, expected Out and platform. Rows with
    // two faults fix the order of the checks. Some results fix the order of arithmetic: where Out
    // shares Signal, the second element goes 2 + 2*10 = 22, then is read again and doubled to 44.
    // Likewise 1 + 1e16 - 1e16 gives 0 only if the terms are added in ascending signal index.
    std::vector<GatewayCase> t = {
        // Results within the kernel's limits.
        {"causal S=0", 0, {zeros5, sig, taps, ones5, scalar(0)}, "", {1, 12, 124, 248, 496}},
        {"S=1", 0, {zeros5, sig, taps, ones5, scalar(1)}, "", {12, 124, 248, 496, 960}},
        {"S=K-1", 0, {zeros5, sig, taps, ones5, scalar(2)}, "", {124, 248, 496, 960, 1600}},
        {"adds to Out", 0, {ones5, sig, taps, ones5, scalar(1)}, "", {13, 125, 249, 497, 961}},
        {"two filters", 0,
         {zeros5, sig, matrix(2, 3, {1, 2, 10, 20, 100, 200}), row({1, 2, 1, 2, 1}), scalar(0)},
         "", {1, 24, 124, 496, 496}},
        {"terms in ascending signal index", 0,
         {row({0, 0, 0}), row({1, 1, 1}), row({-1e16, 1e16, 1}), row({1, 1, 1}), scalar(2)}, "",
         {0, 1e16, 1}},
        {"one tap per row", 0,
         {row({0, 0, 0, 0}), row({1, 2, 4, 8}), column({3, 5}), row({1, 2, 2, 1}), scalar(0)},
         "", {3, 10, 20, 24}},
        {"N=K-1, S=0", 0, {row({0, 0}), row({1, 2}), taps, row({1, 1}), scalar(0)}, "", {1, 12}},
        {"N=K-1, S=1", 0, {row({0, 0}), row({1, 2}), taps, row({1, 1}), scalar(1)}, "", {12, 120}},
        {"N=K-1, S=2", 0, {row({0, 0}), row({1, 2}), taps, row({1, 1}), scalar(2)}, "",
         {120, 200}},
        {"fractional selector and the last row", 0,
         {row({0, 0, 0}), row({1, 1, 1}), column({1, 10, 100}), row({2.5, 3, 1.999}), scalar(0)},
         "", {10, 100, 1}},
        {"product rounded before the sum", 0,
         {row({-0.03}), row({0.3}), scalar(0.1), row({1}), scalar(0)}, "", {0}},
        {"K=0 still checks Shift", 0,
         {row({7, 7}), row({}), matrix(1, 0), row({}), scalar(nan)}, badShift},
        {"K=0 with a valid shift", 0, {row({7, 7}), row({}), matrix(1, 0), row({}), scalar(3)},
         "", {7, 7}},
        {"N=0", 0, {row({}), row({}), taps, row({}), scalar(0)}, "", {}},
        {"Out shares Signal", 0, {sig, sameAs(0), taps, ones5, scalar(0)}, "",
         {2, 44, 1288, 34576, 949152}},
        {"column Out: N=1", 0,
         {column({1, 1, 1, 1, 1}), row({2, 3, 5, 7, 11}), row({10, 100}), ones5, scalar(0)}, "",
         {21, 1, 1, 1, 1}},
        {"2x3 Out: N=3", 0, {matrix(2, 3), row({1, 2, 4}), taps, row({1, 1, 1}), scalar(0)}, "",
         {1, 12, 124, 0, 0, 0}},
        {"Shift 1.9 acts as 1", 0, {zeros5, sig, taps, ones5, scalar(1.9)}, "",
         {12, 124, 248, 496, 960}},
        {"Shift -0.9 acts as 0", 0, {zeros5, sig, taps, ones5, scalar(-0.9)}, "",
         {1, 12, 124, 248, 496}},
        {"longer Signal and Select", 0,
         {row({0, 0, 0}), sig, taps, row({1, 1, 1, nan, 0}), scalar(0)}, "", {1, 12, 124}},
        {"Out zeros(5,0): N=0", 0, {matrix(5, 0), row({}), taps, row({}), scalar(0)}, "", {}},

        // Computed beyond the kernel's limits: the same formula.
        {"negative shift delays", 0, {zeros5, sig, taps, ones5, scalar(-1)}, "",
         {0, 1, 12, 124, 248}},
        {"shift past K-1", 0, {zeros5, sig, taps, ones5, scalar(3)}, "",
         {248, 496, 960, 1600, 0}},
        {"N < K-1", 0, {row({0}), row({3}), taps, row({1}), scalar(1)}, "", {30}},
        {"largest shift", 0, {ones5, sig, taps, ones5, scalar(2147483647)}, "", {1, 1, 1, 1, 1}},
        {"smallest shift", 0, {ones5, sig, taps, ones5, scalar(-2147483648.0)}, "",
         {1, 1, 1, 1, 1}},
        {"shift just below 2^31 truncates", 0, {ones5, sig, taps, ones5, scalar(2147483647.9)},
         "", {1, 1, 1, 1, 1}},
        {"shift just above -2^31-1 truncates", 0,
         {ones5, sig, taps, ones5, scalar(-2147483648.9)}, "", {1, 1, 1, 1, 1}},

        // Argument and result counts.
        {"four arguments", 0, {zeros5, sig, taps, ones5}, fiveIn},
        {"six arguments and a result", 1, {zeros5, sig, taps, ones5, scalar(0), scalar(0)},
         fiveIn},
        {"no arguments", 0, {}, fiveIn},
        {"one result", 1, {zeros5, sig, taps, ones5, scalar(0)}, zeroOut},
        {"negative result count passes", -1, {zeros5, sig, taps, ones5, scalar(0)}, "",
         {1, 12, 124, 248, 496}},

        // Classes, in argument order.
        {"Out int32", 0, {ofClass(ClassId::int32, {1, 5}), sig, taps, ones5, scalar(nan)},
         "K__VFIR: Out must be a real double array."},
        {"Out char", 0, {ofClass(ClassId::char_, {1, 5}), sig, taps, ones5, scalar(0)},
         "K__VFIR: Out must be a real double array."},
        {"Out complex", 0, {complexOf(zeros5), sig, taps, ones5, scalar(0)},
         "K__VFIR: Out must be a real double array."},
        {"Signal single", 0, {zeros5, ofClass(ClassId::single, {1, 5}), taps, ones5, scalar(0)},
         "K__VFIR: Signal must be a real double array."},
        {"Bank complex", 0, {zeros5, sig, complexOf(taps), ones5, scalar(0)},
         "K__VFIR: Bank must be a real double array."},
        {"Bank cell", 0, {zeros5, sig, ofClass(ClassId::cell, {1, 3}), ones5, scalar(0)},
         "K__VFIR: Bank must be a real double array."},
        {"Select sparse", 0, {zeros5, sig, taps, sparseOf(ones5), scalar(0)},
         "K__VFIR: Select must be a real double array."},
        {"Select logical", 0, {zeros5, sig, taps, ofClass(ClassId::logical, {1, 5}), scalar(0)},
         "K__VFIR: Select must be a real double array."},
        {"Signal before Bank", 0,
         {zeros5, complexOf(sig), ofClass(ClassId::int32, {1, 3}), ones5, scalar(0)},
         "K__VFIR: Signal must be a real double array."},

        // Counts of 2^31 or more.
        {"Out of 2^31 columns", 0, {huge({1, 2147483648u}), sig, taps, ones5, scalar(0)},
         tooLarge},
        {"Signal of 2^31 elements", 0, {zeros5, huge({2147483648u, 1}), taps, ones5, scalar(0)},
         tooLarge},
        {"Select of 2^32 + 5 elements", 0,
         {zeros5, sig, taps, huge({1, beyond32Bits(4294967301u)}), scalar(0)}, tooLarge, {},
         Platform::reference},
        {"Bank of 2^16 x 2^15", 0, {zeros5, sig, huge({65536, 32768}), ones5, scalar(0)},
         tooLarge},
        {"Out of 2^31 columns and no rows", 0,
         {huge({0, 2147483648u}), sig, taps, ones5, scalar(0)}, tooLarge},
        {"count before Shift", 0, {zeros5, sig, taps, huge({1, 2147483648u}), scalar(nan)},
         tooLarge},
        {"Signal of 2^31-1 elements, N=0", 0,
         {row({}), huge({2147483647u, 1}), taps, row({}), scalar(0)}, "", {}},

        // Shift.
        {"Shift NaN", 0, {zeros5, sig, taps, ones5, scalar(nan)}, badShift},
        {"Shift +Inf", 0, {zeros5, sig, taps, ones5, scalar(inf)}, badShift},
        {"Shift -Inf", 0, {zeros5, sig, taps, ones5, scalar(-inf)}, badShift},
        {"Shift 2^31", 0, {zeros5, sig, taps, ones5, scalar(two31)}, badShift},
        {"Shift -2^31-1", 0, {zeros5, sig, taps, ones5, scalar(-two31 - 1)}, badShift},
        {"Shift 2^32", 0, {zeros5, sig, taps, ones5, scalar(two32)}, badShift},
        {"Shift before sizes", 0, {zeros5, row({1}), taps, ones5, scalar(nan)}, badShift},

        // Sizes and selectors, when N >= 1 and K >= 1.
        {"Out zeros(0,5)", 0, {matrix(0, 5), sig, taps, ones5, scalar(0)},
         "K__VFIR: Out must hold at least as many elements as it has columns."},
        {"Signal short", 0, {zeros5, row({1, 2, 4, 8}), taps, row({0, 0, 0, 0, 0}), scalar(0)},
         "K__VFIR: Signal must have at least as many elements as Out has columns."},
        {"Select short", 0, {zeros5, sig, taps, row({1, 1, 1, 1}), scalar(0)},
         "K__VFIR: Select must have at least as many elements as Out has columns."},
        {"Select missing", 0, {zeros5, sig, taps, row({}), scalar(0)},
         "K__VFIR: Select must have at least as many elements as Out has columns."},
        {"selector 0", 0, {zeros5, sig, taps, row({1, 1, 0, 1, 1}), scalar(0)}, badSelect},
        {"selector 0.5", 0, {zeros5, sig, taps, row({1, 1, 1, 1, 0.5}), scalar(0)}, badSelect},
        {"selector tiny", 0, {zeros5, sig, taps, row({1e-300, 1, 1, 1, 1}), scalar(0)},
         badSelect},
        {"selector A+0.5", 0, {zeros5, sig, taps, row({1, 1.5, 1, 1, 1}), scalar(0)}, badSelect},
        {"selector A+1", 0,
         {zeros5, sig, matrix(2, 3, {1, 2, 10, 20, 100, 200}), row({1, 2, 3, 1, 1}), scalar(0)},
         badSelect},
        {"selector NaN", 0, {zeros5, sig, taps, row({1, 1, 1, nan, 1}), scalar(0)}, badSelect},
        {"selector -Inf", 0, {zeros5, sig, taps, row({-inf, 1, 1, 1, 1}), scalar(0)}, badSelect},
        {"Bank with no rows", 0, {zeros5, sig, matrix(0, 3), ones5, scalar(0)}, badSelect},
        {"Bank with no columns skips the checks", 0,
         {zeros5, row({}), matrix(3, 0), row({}), scalar(0)}, "", {0, 0, 0, 0, 0}},

        // Out shares storage with Select: each term re-reads its selector.
        // Out[0] = 1 + 1*1 names row 2 of a one-row Bank at its second term.
        {"selector overwritten during the call", 0,
         {row({1, 1}), row({1, 1}), row({1, 1}), sameAs(0), scalar(1)}, badSelect, {2, 1}},
        {"selector re-read stays in range", 0,
         {row({1, 1}), row({1, 1}), matrix(3, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}), sameAs(0),
          scalar(1)},
         "", {2, 1.5}},
    };
    // Returned unfiltered, including the 2^32 + 5 row that holds for the reference rule alone, so
    // whoever runs the rows has to ask appliesTo first.
    return t;
}

// k__rsum(Out, Signal, Width, Ahead, Option).
std::vector<GatewayCase> rsumCases()
{
    // Powers of two let a window sum name its samples. Element i sums the samples from i + Ahead -
    // Width + 1 to i + Ahead that exist: Width 3 and Ahead 1 give 1 + 2 = 3 first and 16 + 32 = 48
    // last.
    const auto sig = column({1, 2, 4, 8, 16, 32});
    // Six rows, so N=6; this gateway counts the rows of Out, not its columns.
    const auto out6 = column({0, 0, 0, 0, 0, 0});
    // k__rsum overwrites Out. If the old contents entered a sum, the NaN would spread into the
    // results.
    const auto nan6 = column({nan, nan, nan, nan, nan, nan});
    // Stands for a Width of 1 as well as for Option 1, the only method that runs.
    const auto one = scalar(1);
    const std::string fiveIn = "K_RSUM requires five input arguments.";
    const std::string zeroOut = "K_RSUM requires zero output arguments.";
    // Option is truncated toward zero before it is matched, so 2.7 is refused with this message
    // while 1.9 runs as method 1.
    const std::string fastLong = "'SumFastLong' not programmed yet.";
    // Also expected when Option is 0.99 or -0.5, which truncate to 0, and when a class or Width is
    // wrong as well, because Option is checked before them.
    const std::string bogus = "Bogus value for 'Option'.";
    const std::string tooLarge = "K_RSUM: arrays of 2^31 or more elements are not supported.";
    // Ahead may be negative, so only its range is checked. Width passes this check first: -2^31 is
    // in range and gets the next message instead.
    const std::string badScalar =
        "K_RSUM: Width and Ahead must be finite and within the 32-bit integer range.";
    // Applies to the truncated Width, so 0.9 counts as 0 and is refused. It comes before the size
    // checks, as the row with a one-element Signal shows.
    const std::string badWidth = "K_RSUM: Width must be at least 1.";
    // Captures by reference and copies out6 and sig into each argument list, so the rows it builds
    // do not depend on each other.
    const auto call = [&](double width, double ahead, double option = 1) {
        return std::vector<ArgumentArray>{out6, sig, scalar(width), scalar(ahead), scalar(option)};
    };
    // Out begins as nines, which no window of 1, 2 and 4 can sum to. A window wholly outside the
    // signal must still write 0, and a 9 left behind would show an element that was skipped.
    const auto small = [](double width, double ahead) {
        return std::vector<ArgumentArray>{column({9, 9, 9}), column({1, 2, 4}), scalar(width),
                                      scalar(ahead), scalar(1)};
    };

    // Expected values follow the running sum, not the exact one. With samples 1e16, 1, 1 and Width
    // 2, the third element adds the new 1 to 1e16, where it is lost, then subtracts 1e16 and gives
    // 0. Subtracting first would give 1, and the exact window sum is 2.
    std::vector<GatewayCase> t = {
        // Results within the kernel's limits.
        {"Width 3 Ahead 1", 0, call(3, 1), "", {3, 7, 14, 28, 56, 48}},
        {"Width 3 Ahead 0", 0, call(3, 0), "", {1, 3, 7, 14, 28, 56}},
        {"Width 3 Ahead 2", 0, call(3, 2), "", {7, 14, 28, 56, 48, 32}},
        {"cumulative sums", 0, call(6, 0), "", {1, 3, 7, 15, 31, 63}},
        {"sums to the end", 0, call(6, 5), "", {63, 62, 60, 56, 48, 32}},
        {"Width 1 copies", 0, call(1, 0), "", {1, 2, 4, 8, 16, 32}},
        {"N=1", 0, {column({9}), column({5}), one, scalar(0), one}, "", {5}},
        {"old Out ignored", 0, {nan6, sig, scalar(3), scalar(1), one}, "",
         {3, 7, 14, 28, 56, 48}},
        {"NaN stays", 0, {out6, column({1, nan, 4, 8, 16, 32}), scalar(2), scalar(0), one}, "",
         {1, nan, nan, nan, nan, nan}},
        {"window of -0 samples sums to +0", 0,
         {column({9, 9, 9}), column({-0.0, -0.0, -0.0}), scalar(2), scalar(0), one}, "",
         {0, 0, 0}},
        {"absorbed sample stays lost", 0,
         {out6, column({1e16, 1, 1, 1, 1, 1}), scalar(2), scalar(0), one}, "",
         {1e16, 1e16, 0, 0, 0, 0}},
        {"Width 3.9 Ahead 1.9", 0, call(3.9, 1.9), "", {3, 7, 14, 28, 56, 48}},
        {"row Out: N=1", 0, {row({9, 9, 9, 9}), sig, one, scalar(0), one}, "", {1, 9, 9, 9}},
        {"matrix Out: first column", 0, {matrix(3, 2, {9, 9, 9, 9, 9, 9}), sig, scalar(2),
                                         scalar(0), one},
         "", {1, 3, 6, 9, 9, 9}},
        {"longer Signal", 0, {column({0, 0, 0}), sig, scalar(2), scalar(1), one}, "", {3, 6, 4}},
        {"N=0", 0, {matrix(0, 1), row({}), one, scalar(0), one}, "", {}},

        // Computed beyond the kernel's limits: the exact window sums.
        {"Width beyond N", 0, small(5, 0), "", {1, 3, 7}},
        {"Width beyond N, Ahead beyond N", 0, small(5, 4), "", {7, 6, 4}},
        {"Ahead = Width", 0, small(2, 2), "", {6, 4, 0}},
        {"Ahead beyond Width", 0, small(1, 1), "", {2, 4, 0}},
        {"negative Ahead", 0, small(1, -1), "", {0, 1, 2}},
        {"window before the signal", 0, small(2, -5), "", {0, 0, 0}},
        {"window past the signal", 0, small(2, 7), "", {0, 0, 0}},
        // After the last sample has left, the residue of 0.1 + 0.2 - 0.1 - 0.2
        // stays (on x87 the intermediate precision decides it).
        {"windows after the signal keep the residue", 0,
         {column({9, 9, 9, 9, 9}), column({0, 0, 0, 0.1, 0.2}), one, scalar(3), one}, "",
         {0.1, 0.1 + 0.2 - 0.1, 0.1 + 0.2 - 0.1 - 0.2, 0.1 + 0.2 - 0.1 - 0.2,
          0.1 + 0.2 - 0.1 - 0.2},
         Platform::reference},
        {"largest Width and Ahead", 0, small(2147483647, 2147483647), "", {6, 4, 0}},
        {"largest Width, smallest Ahead", 0, small(2147483647, -2147483648.0), "", {0, 0, 0}},
        {"largest Width, Ahead 0", 0, small(2147483647, 0), "", {1, 3, 7}},
        {"Width 1, smallest Ahead", 0, small(1, -2147483648.0), "", {0, 0, 0}},

        // Counts and the method selector.
        {"four arguments", 0, {out6, sig, one, one}, fiveIn},
        {"six arguments and a result", 2, {out6, sig, one, one, one, one}, fiveIn},
        {"one result", 1, call(3, 1), zeroOut},
        {"negative result count passes", -1, call(3, 1), "", {3, 7, 14, 28, 56, 48}},
        {"Option 1.9", 0, call(3, 1, 1.9), "", {3, 7, 14, 28, 56, 48}},
        {"Option 2", 0, call(3, 1, 2), fastLong},
        {"Option 2.7", 0, call(3, 1, 2.7), fastLong},
        {"Option 0", 0, call(3, 1, 0), bogus},
        {"Option 0.99", 0, call(3, 1, 0.99), bogus},
        {"Option -0.5", 0, call(3, 1, -0.5), bogus},
        {"Option -1", 0, call(3, 1, -1), bogus},
        {"Option 3", 0, call(3, 1, 3), bogus},
        {"Option NaN", 0, call(3, 1, nan), bogus},
        {"Option +Inf", 0, call(3, 1, inf), bogus},
        {"Option -Inf", 0, call(3, 1, -inf), bogus},
        {"Option 2^32+1, reference rule", 0, call(3, 1, two32 + 1), bogus, {}, Platform::reference},
        {"Option 2^32+2, reference rule", 0, call(3, 1, two32 + 2), bogus, {}, Platform::reference},
        {"Option 2^32+1 on x87", 0, call(3, 1, two32 + 1), "", {3, 7, 14, 28, 56, 48},
         Platform::x87},
        {"Option 2^32+2 on x87", 0, call(3, 1, two32 + 2), fastLong, {}, Platform::x87},
        {"Option before the classes", 0,
         {ofClass(ClassId::int32, {6, 1}), sig, one, scalar(0), scalar(2)}, fastLong},
        {"Option before Width", 0, call(nan, 1, 7), bogus},

        // Safety of method 1, in order.
        {"Out int32", 0, {ofClass(ClassId::int32, {6, 1}), sig, one, scalar(0), one},
         "K_RSUM: Out must be a real double array."},
        {"Out sparse", 0, {sparseOf(out6), sig, one, scalar(0), one},
         "K_RSUM: Out must be a real double array."},
        {"Signal complex", 0, {out6, complexOf(sig), one, scalar(0), one},
         "K_RSUM: Signal must be a real double array."},
        {"Signal logical", 0, {out6, ofClass(ClassId::logical, {6, 1}), one, scalar(0), one},
         "K_RSUM: Signal must be a real double array."},
        {"Out of 2^31 rows", 0, {huge({2147483648u, 1}), sig, one, scalar(0), one}, tooLarge},
        {"Out of 2^31 elements, one row", 0, {huge({1, 2147483648u}), sig, one, scalar(0), one},
         tooLarge},
        {"Signal of 2^31-1 elements, N=0", 0,
         {matrix(0, 1), huge({2147483647u, 1}), one, scalar(0), one}, "", {}},
        {"Signal of 2^32 elements", 0, {out6, huge({65536, 65536}), one, scalar(0), one},
         tooLarge, {}, Platform::reference},
        {"Width NaN", 0, call(nan, 0), badScalar},
        {"Width Inf", 0, call(inf, 0), badScalar},
        {"Width 2^31", 0, call(two31, 0), badScalar},
        {"Ahead -Inf", 0, call(3, -inf), badScalar},
        {"Ahead -2^31-1", 0, call(3, -two31 - 1), badScalar},
        {"Ahead 2^32", 0, call(3, two32), badScalar},
        {"Width 0", 0, call(0, 0), badWidth},
        {"Width 0.9", 0, call(0.9, 0), badWidth},
        {"Width -3", 0, call(-3, 0), badWidth},
        {"Width -2^31", 0, call(-two31, 0), badWidth},
        {"Width before sizes", 0, {out6, column({1}), scalar(0), scalar(0), one}, badWidth},
        {"Out zeros(5,0)", 0, {matrix(5, 0), sig, one, scalar(0), one},
         "K_RSUM: Out must hold at least as many elements as it has rows."},
        {"Signal short", 0, {out6, column({1, 2, 3, 4, 5}), one, scalar(0), one},
         "K_RSUM: Signal must have at least as many elements as Out has rows."},
        {"Signal empty", 0, {out6, row({}), one, scalar(0), one},
         "K_RSUM: Signal must have at least as many elements as Out has rows."},
        // N = 1 takes the same checks: an empty Out or Signal is refused, not
        // read or written at element 0.
        {"Out zeros(1,0): N=1", 0, {matrix(1, 0), column({5}), one, scalar(0), one},
         "K_RSUM: Out must hold at least as many elements as it has rows."},
        {"Out zeros(1,0), Signal empty", 0, {matrix(1, 0), row({}), one, scalar(0), one},
         "K_RSUM: Out must hold at least as many elements as it has rows."},
        {"row Out, Signal empty", 0, {row({9, 9, 9}), row({}), one, scalar(0), one},
         "K_RSUM: Signal must have at least as many elements as Out has rows."},
        {"one-element Out, Signal zeros(0,1)", 0, {column({9}), matrix(0, 1), one, scalar(0), one},
         "K_RSUM: Signal must have at least as many elements as Out has rows."},
        {"same variable twice, N=1", 0, {column({5}), sameAs(0), one, scalar(0), one},
         "K_RSUM: Out and Signal must not share storage."},
        {"same variable twice", 0, {sig, sameAs(0), scalar(2), scalar(0), one},
         "K_RSUM: Out and Signal must not share storage."},
    };
    // The list mixes rows for both platforms: Option 2^32+1 appears once as refused and once as
    // running. A row run on the wrong platform would fail, so the choice by appliesTo is needed
    // here too.
    return t;
}

}  // namespace cases
