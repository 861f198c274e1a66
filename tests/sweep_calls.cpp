/*
 * Builds the random call tables for the two kernels and turns finished calls into digest lines.
 * Each table function draws sizes, samples and options from its own seeded Values, packs them into
 * a GatewayCase, and either sets the refusal message or runs the reference loop to fill in the
 * expected output. Every draw advances one shared state, so adding, removing or reordering a draw
 * changes the inputs of the calls after it, and their digests with them. The digest functions are
 * independent of the tables: they take an outcome and the values left in Out.
 */
#include "sweep_calls.hpp"

#include <cstdio>
#include <cstring>
#include <limits>

#include "reference_model.hpp"

namespace sweep {

using cases::ArgumentArray;
using cases::GatewayCase;
using cases::column;
using cases::matrix;
using cases::row;
using cases::scalar;

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// One sample in about twenty calls turns NaN or infinite.
void maybeNonFinite(Values& values, std::vector<double>& signal)
{
    // An empty signal returns before anything is drawn, so it uses up no value of the sequence and
    // never reaches below(0), which would divide by zero.
    if (signal.empty() || values.below(20) != 0)
        return;
    const double special[] = {nan, inf, -inf};
    // C++17 evaluates the right side of an assignment first, so the kind of special value is drawn
    // before its position.
    signal[static_cast<std::size_t>(values.below(static_cast<int>(signal.size())))] =
        special[values.below(3)];
}

// Selectors for n outputs of a bank of `rows` rows: runs of 1 to 64 outputs
// on one row, or a row per output; some carry a fraction that truncation
// drops.
std::vector<double> selectors(Values& values, int n, int rows, bool runs)
{
    std::vector<double> select;
    while (static_cast<int>(select.size()) < n) {
        const int length = runs ? 1 + values.below(64) : 1;
        const int r = 1 + values.below(rows);
        // The top row gets no fraction, because anything above `rows` is refused. With 4 rows,
        // 3.75 is still row 3, but 4.25 would be out of range. Quarters are exact in a double, so
        // the sum does not round.
        const double fraction = r < rows ? 0.25 * values.below(4) : 0.0;
        // The second condition cuts the last run short, so that exactly n selectors come back.
        for (int l = 0; l < length && static_cast<int>(select.size()) < n; ++l)
            select.push_back(r + fraction);
    }
    return select;
}

// The index is the call's position in its table, which keeps names distinct when two calls have
// the same parameters.
std::string name(const char* what, std::size_t index, const std::string& detail)
{
    return std::string(what) + " " + std::to_string(index) + " (" + detail + ")";
}

}  // namespace

std::vector<GatewayCase> vfirCalls()
{
    const std::string badSelect =
        "K__VFIR: each Select value must lie between 1 and the number of rows of Bank.";
    Values values(77001);
    std::vector<GatewayCase> calls;
    for (int n : {0, 1, 2, 5, 16, 17, 40, 63, 200, 333}) {
        for (int taps : {1, 3, 8, 21}) {
            for (int rows : {1, 4}) {
                for (bool runs : {true, false}) {
                    // A shift within 0 .. K-1, one that delays, one past K-1.
                    for (int shift : {values.below(taps), -1 - values.below(3),
                                      taps + values.below(n + 2)}) {
                        // The three shifts are drawn before the loop body runs, left to right as a
                        // braced list guarantees. With K=8 and N=5 they fall in 0..7, -3..-1 and
                        // 8..14.
                        std::vector<double> out = values.take(n);
                        std::vector<double> signal = values.take(n);
                        maybeNonFinite(values, signal);
                        const std::vector<double> bank = values.take(rows * taps);
                        std::vector<double> select = selectors(values, n, rows, runs);
                        std::string message;
                        // Testing n first keeps below(n) away from zero and leaves an empty Select
                        // alone.
                        if (n >= 1 && values.below(16) == 0) {
                            // 0.5 is the subtle one: 0.5 - 1.0 truncates to row index 0, a valid
                            // row, so only a range test on the double itself refuses it.
                            const double bad[] = {0, rows + 1.0, nan, 0.5};
                            select[static_cast<std::size_t>(values.below(n))] = bad[values.below(4)];
                            message = badSelect;
                        }
                        GatewayCase c;
                        c.name = name("vfir", calls.size(),
                                      "N=" + std::to_string(n) + " K=" + std::to_string(taps) +
                                          " A=" + std::to_string(rows) + " S=" +
                                          std::to_string(shift) + (runs ? " runs" : ""));
                        // The arguments are built before the reference loop runs, because that
                        // loop accumulates into `out` and would otherwise replace the starting
                        // values the plug-in must see.
                        c.args = {row(out), row(signal), matrix(rows, taps, bank), row(select),
                                  scalar(shift)};
                        c.message = message;
                        if (message.empty()) {
                            // The result can be ignored: a false return needs a selector out of
                            // range, and a call given one has a message and does not get here.
                            reference::vfir(out.data(), n, signal.data(), bank.data(), rows, taps,
                                            select.data(), shift);
                            c.out = out;
                        }
                        calls.push_back(std::move(c));
                    }
                }
            }
        }
    }

    // Calls long enough for the widest vector path of the public entry (on
    // x86-64 the AVX2 path, where the processor has it, from 24,576 body
    // terms; these have 110,000 to 130,000): a bank of one row, of two, of
    // up to four, of five to eight and of more, selected in runs and at
    // random, with a NaN and an infinite sample in the random ones.  Some
    // tap counts leave a remainder after a tap loop unrolled four times.
    const int longN = 4096;
    // The remainders come from 27 = 6*4 + 3 and 30 = 7*4 + 2; the other tap counts are multiples
    // of four.
    const struct {
        int rows, taps;
    } longBanks[] = {{1, 32}, {2, 32}, {4, 32}, {5, 27}, {7, 30}, {8, 32}, {16, 32}};
    for (const auto& shape : longBanks) {
        const int rows = shape.rows, longK = shape.taps;
        for (bool runs : {true, false}) {
            const int shift = values.below(longK);
            std::vector<double> out = values.take(longN);
            std::vector<double> signal = values.take(longN);
            if (!runs) {
                // Both draws may pick the same sample, in which case only the infinity remains.
                signal[static_cast<std::size_t>(values.below(longN))] = nan;
                signal[static_cast<std::size_t>(values.below(longN))] = -inf;
            }
            const std::vector<double> bank = values.take(rows * longK);
            const std::vector<double> select = selectors(values, longN, rows, runs);
            GatewayCase c;
            c.name = name("vfir", calls.size(),
                          "long: N=" + std::to_string(longN) + " K=" + std::to_string(longK) +
                              " A=" + std::to_string(rows) + " S=" + std::to_string(shift) +
                              (runs ? " runs" : ""));
            c.args = {row(out), row(signal), matrix(rows, longK, bank), row(select),
                      scalar(shift)};
            reference::vfir(out.data(), longN, signal.data(), bank.data(), rows, longK,
                            select.data(), shift);
            c.out = out;
            calls.push_back(std::move(c));
        }
    }
    return calls;
}

std::vector<GatewayCase> rsumCalls()
{
    const std::string fastLong = "'SumFastLong' not programmed yet.";
    const std::string bogus = "Bogus value for 'Option'.";
    Values values(77002);
    std::vector<GatewayCase> calls;
    for (int n : {0, 1, 2, 3, 7, 16, 33, 100, 257}) {
        for (long long width : {1LL, 2LL, 3LL, n / 2 + 1LL, n + 0LL, n + 4LL, 2147483647LL}) {
            // Only n + 0 with n = 0 gives a width below 1, which the reference loop does not
            // accept.
            if (width < 1)
                continue;
            // The cap serves only to choose Ahead; the call still gets the full width. For N=7 and
            // Width=2147483647, w is 11, so Ahead takes 0, 5, 10 and 11..13 and stays near the
            // signal.
            const long long w = width > n + 4 ? n + 4 : width;
            for (long long ahead : {0LL, w / 2, w - 1, w + values.below(3), -1LL - values.below(4),
                                    n + 1LL}) {
                std::vector<double> out = values.take(n);
                std::vector<double> signal = values.take(n);
                maybeNonFinite(values, signal);
                // Mostly method 1; now and then an Option the conversion
                // rule sends elsewhere (2^32 + 1 is refused on x86-64).
                double option = 1;
                std::string optionName = "1";
                if (values.below(8) == 0) {
                    // 1.5 still selects method 1, so that call is computed, not refused. The low
                    // 32 bits of 2^32 + 1 are 1, so a conversion that dropped the high bits would
                    // wrongly accept it.
                    const double others[] = {1.5, 2, 0, -1, nan, 4294967297.0};
                    const char* const names[] = {"1.5", "2", "0", "-1", "NaN", "2^32+1"};
                    const int pick = values.below(6);
                    option = others[pick];
                    optionName = names[pick];
                }
                GatewayCase c;
                c.name = name("rsum", calls.size(),
                              "N=" + std::to_string(n) + " Width=" + std::to_string(width) +
                                  " Ahead=" + std::to_string(ahead) +
                                  " Option=" + optionName);
                c.args = {column(out), column(signal), scalar(static_cast<double>(width)),
                          scalar(static_cast<double>(ahead)), scalar(option)};
                // The range test is negated so that NaN, which fails both comparisons, counts as
                // bogus along with 0, -1 and 2^32 + 1.
                if (option == 2)
                    c.message = fastLong;
                else if (!(option >= 1 && option < 2))
                    c.message = bogus;
                if (c.message.empty()) {
                    reference::rsum(out.data(), n, signal.data(), width, ahead);
                    c.out = out;
                }
                calls.push_back(std::move(c));
            }
        }
    }
    return calls;
}

std::uint64_t digest(const standin::CallOutcome& outcome, const std::vector<double>& out,
                     DefaultNan rule)
{
    std::uint64_t hash = 14695981039346656037u;
    // Bytes are taken in memory order, so digests are comparable only between machines of the same
    // byte order. The unsigned product wraps modulo 2^64.
    const auto add = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211u;
    };
    const unsigned char refused = outcome.refused ? 1 : 0;
    add(&refused, 1);
    add(outcome.message.data(), outcome.message.size());
    for (double value : out) {
        // Hashing the bit pattern tells -0.0 from +0.0 and one NaN from another, which comparing
        // values would not.
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // Just this one pattern is rewritten; a NaN with any other bits is hashed as it stands.
        if (rule == DefaultNan::positive && bits == 0xFFF8000000000000u)
            bits = 0x7FF8000000000000u;
        add(&bits, sizeof bits);
    }
    return hash;
}

std::string digestLine(const std::string& plugin, const std::string& row, std::uint64_t value)
{
    // Sixteen hex digits and the terminating null take 17 bytes. Zero padding keeps the digest
    // column at a fixed width.
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return plugin + " " + text + " " + row;
}

}  // namespace sweep
