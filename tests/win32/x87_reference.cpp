// Plain reference loops for the two kernels, one per way of doing their
// arithmetic.  They follow the kernels' order of operations literally and
// share no code with them.
#include "x87.hpp"

#include <algorithm>

#if !defined(__SSE2_MATH__)
#error "The IEEE double reference needs this host's doubles on SSE2 (-msse2 -mfpmath=sse)."
#endif

namespace x87 {

namespace {

// Drops the fraction toward zero, so 1.9 gives 1 and -0.9 gives 0. The value must fit in an int.
int asInt(double value) { return static_cast<int>(value); }

}  // namespace

std::vector<double> vfirReference(Arithmetic arithmetic, const std::vector<cases::ArgumentArray>& args)
{
    // Out's incoming values are the starting sums, so the terms below are added to them.
    std::vector<double> out = args[0].values;
    const std::vector<double>& signal = args[1].values;
    const std::vector<double>& bank = args[2].values;
    const std::vector<double>& select = args[3].values;
    const int n = static_cast<int>(args[0].dims[1]);
    const int rows = static_cast<int>(args[2].dims[0]);
    const int taps = static_cast<int>(args[2].dims[1]);
    const int shift = asInt(args[4].values[0]);

    for (int i = 0; i < n; ++i) {
        const int row = asInt(select[i]) - 1;
        // These bounds keep j inside the signal and the tap i + shift - j within 0 to taps - 1.
        // With n = 5, taps = 3, shift = 1 and i = 0, j runs from 0 to 1 and meets taps 1 and 0.
        const int first = std::max(0, i + shift - taps + 1);
        const int last = std::min(n - 1, i + shift);
        // Bank is stored by columns, one column of rows elements for each tap.
        const auto tap = [&](int j) { return bank[(i + shift - j) * rows + row]; };
        switch (arithmetic) {
        case Arithmetic::ieeeDouble: {
            double sum = out[i];
            for (int j = first; j <= last; ++j)
                sum = sum + signal[j] * tap(j);
            out[i] = sum;
            break;
        }
        case Arithmetic::x87StoredEachTime: {
            // The volatile forces a store and a reload at every term, which rounds the sum to
            // double each time. The product itself goes into the addition without that rounding.
            volatile double stored = out[i];
            for (int j = first; j <= last; ++j)
                stored = static_cast<double>(stored + static_cast<long double>(signal[j]) * tap(j));
            out[i] = stored;
            break;
        }
        case Arithmetic::x87KeptInRegister: {
            long double sum = out[i];
            for (int j = first; j <= last; ++j)
                sum = sum + static_cast<long double>(signal[j]) * tap(j);
            out[i] = static_cast<double>(sum);
            break;
        }
        }
    }
    return out;
}

std::vector<double> vfirClampedReference(std::vector<double> out, const double* signal,
                                         const double* bank, int rows, int taps,
                                         const double* select, int shift, int& clamped)
{
    const int n = static_cast<int>(out.size());
    // The count covers this call alone; the caller's earlier value is discarded.
    clamped = 0;
    for (int i = 0; i < n; ++i) {
        const long long sample = static_cast<long long>(i) + shift;
        const long long first = std::max(0LL, sample - taps + 1);
        const long long last = std::min<long long>(n - 1, sample);
        for (long long j = first; j <= last; ++j) {
            const long long k = sample - j;
            const long long column = k * rows;
            // The volatile steps keep the subtraction and the addition as separate run-time
            // operations, each rounded as the control word says; storing a long double rounds
            // nothing further.
            volatile long double select1 = static_cast<long double>(select[i]) - 1.0L;
            volatile long double sum = static_cast<long double>(column) + select1;
            const long long truncated = static_cast<long long>(sum);
            // With rows = 3, k = 5999999 and selector 3, the exact sum 17999997 + 2 is 17999999.
            // At 24 bits it rounds to 18000000, one past the column, and is brought back to
            // 17999999.
            const long long index =
                std::min(std::max(truncated, column), column + rows - 1);
            clamped += index != truncated;
            volatile double stored = out[i];
            stored = static_cast<double>(stored + static_cast<long double>(signal[j]) * bank[index]);
            out[i] = stored;
        }
    }
    return out;
}

std::vector<double> rsumReference(Arithmetic arithmetic, const std::vector<cases::ArgumentArray>& args)
{
    const int n = static_cast<int>(args[0].dims[0]);
    const std::vector<double>& signal = args[1].values;
    const int width = asInt(args[2].values[0]);
    const int ahead = asInt(args[3].values[0]);
    // Out's old values are not used, only its size; the sums start from zero.
    std::vector<double> out(args[0].values.size());
    // An empty Out must return here, because every case below writes out[0].
    if (n < 1)
        return out;

    // Output i gains the sample at enter(i) and loses the one at leave(i)
    // where these lie in the signal.
    const auto enters = [&](int i) { return i + ahead <= n - 1; };
    // With n = 6, width = 3 and ahead = 1, output 2 gains signal[3] and loses signal[0]; output 5
    // gains nothing and loses signal[3].
    const auto leaves = [&](int i) { return i + ahead - width >= 0; };
    const auto entering = [&](int i) { return signal[i + ahead]; };
    const auto leaving = [&](int i) { return signal[i + ahead - width]; };

    switch (arithmetic) {
    case Arithmetic::ieeeDouble: {
        double value = +0.0;
        // The first window has nothing to lose since ahead < width, and ahead < n keeps j inside
        // the signal.
        for (int j = 0; j <= ahead; ++j)
            value = value + signal[j];
        out[0] = value;
        for (int i = 1; i < n; ++i) {
            if (enters(i))
                value = value + entering(i);
            if (leaves(i))
                value = value - leaving(i);
            out[i] = value;
        }
        break;
    }
    case Arithmetic::x87StoredEachTime: {
        volatile double stored = +0.0;
        for (int j = 0; j <= ahead; ++j)
            stored = static_cast<double>(stored + static_cast<long double>(signal[j]));
        out[0] = stored;
        for (int i = 1; i < n; ++i) {
            // Each output starts from the stored double, but its addition and subtraction share
            // one register value. Storing between them would lose the 1 in 1e16 + 1 - 1e16 at
            // 64-bit precision.
            long double value = stored;
            if (enters(i))
                value = value + entering(i);
            if (leaves(i))
                value = value - leaving(i);
            stored = static_cast<double>(value);
            out[i] = stored;
        }
        break;
    }
    case Arithmetic::x87KeptInRegister: {
        long double value = +0.0L;
        for (int j = 0; j <= ahead; ++j)
            value = value + signal[j];
        out[0] = static_cast<double>(value);
        for (int i = 1; i < n; ++i) {
            if (enters(i))
                value = value + entering(i);
            if (leaves(i))
                value = value - leaving(i);
            // Only the copy in out[i] is rounded to double; value carries its extra bits into the
            // next output.
            out[i] = static_cast<double>(value);
        }
        break;
    }
    }
    return out;
}

}  // namespace x87
