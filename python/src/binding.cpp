// vfir_rsum._kernels: the kernels and the layer's running sum for the Python
// package, through the CPython C API.  Everything a user passes is checked,
// shaped and converted in Python (vfir_rsum/_checks.py); this module takes
// C-contiguous float64 buffers and integers, checks again only what keeps
// memory safe (each buffer's type, length and writability, the sizes the
// kernels can index, the selectors), and calls the kernels with the
// interpreter lock released.  No C++ exception can arise here: nothing
// throws, and scratch storage comes from PyMem_RawMalloc.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <cstring>

#include "index_range.hpp"
#include "rsum.hpp"
#include "runsum_layer.hpp"
#include "storage_overlap.hpp"
#include "vfir.hpp"

namespace {

const long long int32Max = 2147483647LL;
const long long int32Min = -2147483648LL;

// A C-contiguous buffer of doubles, released when it goes out of scope.
class Doubles {
public:
    Doubles() = default;
    Doubles(const Doubles&) = delete;
    Doubles& operator=(const Doubles&) = delete;
    ~Doubles()
    {
        if (held_)
            PyBuffer_Release(&view_);
    }

    // False, with a TypeError set, unless `object` exports such a buffer.
    bool take(PyObject* object, const char* name, bool writable)
    {
        int flags = PyBUF_C_CONTIGUOUS | PyBUF_FORMAT;
        if (writable)
            flags |= PyBUF_WRITABLE;
        if (PyObject_GetBuffer(object, &view_, flags) != 0)
            return false;
        held_ = true;
        const char* format = view_.format ? view_.format : "B";
        if (view_.itemsize != sizeof(double) ||
            !(std::strcmp(format, "d") == 0 || std::strcmp(format, "<d") == 0 ||
              std::strcmp(format, "=d") == 0)) {
            PyErr_Format(PyExc_TypeError, "%s must be a buffer of float64, not format '%s'", name,
                         format);
            return false;
        }
        return true;
    }
    double* data() const { return static_cast<double*>(view_.buf); }
    long long size() const { return static_cast<long long>(view_.len / view_.itemsize); }

private:
    Py_buffer view_{};
    bool held_ = false;
};

bool fitsKernel(long long count, const char* name)
{
    if (count < 0 || count > int32Max) {
        PyErr_Format(PyExc_ValueError, "%s is %lld: the kernels take 0 to 2^31-1", name, count);
        return false;
    }
    return true;
}

bool inInt32(long long value, const char* name)
{
    if (value < int32Min || value > int32Max) {
        PyErr_Format(PyExc_ValueError, "%s is %lld: not within the 32-bit range", name, value);
        return false;
    }
    return true;
}

bool holds(const Doubles& buffer, long long count, const char* name)
{
    if (buffer.size() < count) {
        PyErr_Format(PyExc_ValueError, "%s holds %lld doubles, fewer than the %lld needed", name,
                     buffer.size(), count);
        return false;
    }
    return true;
}

// Whether out and the signal hold `channels` channels of `length` doubles
// each; total is their count.
bool holdsChannels(const Doubles& out, const Doubles& signal, const char* signalName,
                   long long channels, long long length, long long& total)
{
    total = channels * length;
    if (channels < 0 || (length > 0 && total / length != channels)) {
        PyErr_SetString(PyExc_ValueError, "channels * length overflows");
        return false;
    }
    return holds(out, total, "out") && holds(signal, total, signalName);
}

// Scratch doubles, or a MemoryError.
class Scratch {
public:
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    explicit Scratch(long long count)
        : data_(static_cast<double*>(PyMem_RawMalloc(static_cast<std::size_t>(count > 0 ? count : 1) *
                                                     sizeof(double))))
    {
        if (!data_)
            PyErr_NoMemory();
    }
    ~Scratch() { PyMem_RawFree(data_); }
    double* data() const { return data_; }

private:
    double* data_;
};

const char* const badSelectors = "select names no row of bank (selectors count from 1 here)";

// vfir_accumulate(out, signal, bank, select, rows, taps, shift): k__vfir's
// kernel on the buffers themselves, storage sharing included: Out[i] +=
// the terms of output i, for i < N = len(out).  bank is rows-by-taps
// column-major, select holds rows from 1.
PyObject* vfirAccumulateEntry(PyObject*, PyObject* args)
{
    PyObject *outObject, *signalObject, *bankObject, *selectObject;
    long long rows, taps, shift;
    if (!PyArg_ParseTuple(args, "OOOOLLL", &outObject, &signalObject, &bankObject, &selectObject,
                          &rows, &taps, &shift))
        return nullptr;
    Doubles out, signal, bank, select;
    if (!out.take(outObject, "out", true) || !signal.take(signalObject, "signal", false) ||
        !bank.take(bankObject, "bank", false) || !select.take(selectObject, "select", false))
        return nullptr;
    const long long n = out.size();
    if (!fitsKernel(n, "the number of outputs") || !fitsKernel(rows, "rows") ||
        !fitsKernel(taps, "taps") || !fitsKernel(rows * taps, "rows * taps") ||
        !inInt32(shift, "shift") || !holds(bank, rows * taps, "bank"))
        return nullptr;
    const auto n32 = static_cast<std::int32_t>(n);
    const auto rows32 = static_cast<std::int32_t>(rows);
    if (n >= 1 && taps >= 1) {
        if (!holds(signal, n, "signal") || !holds(select, n, "select"))
            return nullptr;
        if (!vfirSelectorsNameRows(select.data(), n32, rows32)) {
            PyErr_SetString(PyExc_ValueError, badSelectors);
            return nullptr;
        }
    }
    VfirStatus status;
    Py_BEGIN_ALLOW_THREADS
    status = vfirAccumulate(out.data(), n32, signal.data(), bank.data(), rows32,
                            static_cast<std::int32_t>(taps), select.data(),
                            static_cast<std::int32_t>(shift));
    Py_END_ALLOW_THREADS
    if (status != VfirStatus::complete) {
        PyErr_SetString(PyExc_ValueError, badSelectors);
        return nullptr;
    }
    Py_RETURN_NONE;
}

// vfir_channels(out, signal, bank, select, channels, length, rows, taps,
// shift): k__vfir's kernel once per channel, channel c adding into
// out[c*length ...] from signal[c*length ...] with the selectors
// select[c*length ...] (or select[0 ...] for every channel when select
// holds one channel's).  out must share no storage with the inputs.
PyObject* vfirChannelsEntry(PyObject*, PyObject* args)
{
    PyObject *outObject, *signalObject, *bankObject, *selectObject;
    long long channels, length, rows, taps, shift;
    if (!PyArg_ParseTuple(args, "OOOOLLLLL", &outObject, &signalObject, &bankObject,
                          &selectObject, &channels, &length, &rows, &taps, &shift))
        return nullptr;
    Doubles out, signal, bank, select;
    if (!out.take(outObject, "out", true) || !signal.take(signalObject, "signal", false) ||
        !bank.take(bankObject, "bank", false) || !select.take(selectObject, "select", false))
        return nullptr;
    if (channels < 0 || !fitsKernel(length, "the channel length") || !fitsKernel(rows, "rows") ||
        !fitsKernel(taps, "taps") || !fitsKernel(rows * taps, "rows * taps") ||
        !inInt32(shift, "shift") || !holds(bank, rows * taps, "bank"))
        return nullptr;
    long long total;
    if (!holdsChannels(out, signal, "signal", channels, length, total))
        return nullptr;
    const bool shared = select.size() < total || channels <= 1;
    if (!holds(select, shared ? length : total, "select"))
        return nullptr;
    const auto n32 = static_cast<std::int32_t>(length);
    const auto rows32 = static_cast<std::int32_t>(rows);
    for (long long c = 0; taps >= 1 && c < (shared ? 1 : channels); ++c)
        if (!vfirSelectorsNameRows(select.data() + c * length, n32, rows32)) {
            PyErr_SetString(PyExc_ValueError, badSelectors);
            return nullptr;
        }
    const auto ranges = [&](const Doubles& buffer, long long count) {
        return kernels::elements(buffer.data(), 0, count - 1);
    };
    const kernels::ByteRange written = ranges(out, total);
    if (kernels::overlap(written, ranges(signal, total)) ||
        kernels::overlap(written, ranges(bank, rows * taps)) ||
        kernels::overlap(written, ranges(select, shared ? length : total))) {
        PyErr_SetString(PyExc_ValueError, "out must share no storage with the inputs");
        return nullptr;
    }
    Py_BEGIN_ALLOW_THREADS
    for (long long c = 0; c < channels; ++c)
        vfirAccumulate(out.data() + c * length, n32, signal.data() + c * length, bank.data(),
                       rows32, static_cast<std::int32_t>(taps),
                       select.data() + (shared ? 0 : c * length), static_cast<std::int32_t>(shift));
    Py_END_ALLOW_THREADS
    Py_RETURN_NONE;
}

bool widthAndAhead(long long width, long long ahead)
{
    if (width < 1 || width > int32Max) {
        PyErr_Format(PyExc_ValueError, "width is %lld: it must lie from 1 to 2^31-1", width);
        return false;
    }
    return inInt32(ahead, "ahead");
}

// rsum_window_sums(out, signal, width, ahead): k__rsum's kernel, N =
// len(out); out must not overlap signal's first N doubles.
PyObject* rsumWindowSumsEntry(PyObject*, PyObject* args)
{
    PyObject *outObject, *signalObject;
    long long width, ahead;
    if (!PyArg_ParseTuple(args, "OOLL", &outObject, &signalObject, &width, &ahead))
        return nullptr;
    Doubles out, signal;
    if (!out.take(outObject, "out", true) || !signal.take(signalObject, "signal", false))
        return nullptr;
    const long long n = out.size();
    if (!fitsKernel(n, "the number of outputs") || !widthAndAhead(width, ahead) ||
        !holds(signal, n, "signal"))
        return nullptr;
    if (n >= 1 && kernels::overlap(kernels::elements(out.data(), 0, n - 1),
                                   kernels::elements(signal.data(), 0, n - 1))) {
        PyErr_SetString(PyExc_ValueError, "out and signal must not share storage");
        return nullptr;
    }
    Py_BEGIN_ALLOW_THREADS
    rsumWindowSums(out.data(), static_cast<std::int32_t>(n), signal.data(),
                   static_cast<std::int32_t>(width), static_cast<std::int32_t>(ahead));
    Py_END_ALLOW_THREADS
    Py_RETURN_NONE;
}

// runsum_channels(out, x, channels, length, width, ahead): the layer's
// running sum of each channel x[c*length ...] into out[c*length ...].
PyObject* runsumChannelsEntry(PyObject*, PyObject* args)
{
    PyObject *outObject, *signalObject;
    long long channels, length, width, ahead;
    if (!PyArg_ParseTuple(args, "OOLLLL", &outObject, &signalObject, &channels, &length, &width,
                          &ahead))
        return nullptr;
    Doubles out, signal;
    if (!out.take(outObject, "out", true) || !signal.take(signalObject, "x", false))
        return nullptr;
    if (channels < 0 || !fitsKernel(length, "the channel length") || !widthAndAhead(width, ahead))
        return nullptr;
    long long total;
    if (!holdsChannels(out, signal, "x", channels, length, total))
        return nullptr;
    if (total > 0 && kernels::overlap(kernels::elements(out.data(), 0, total - 1),
                                      kernels::elements(signal.data(), 0, total - 1))) {
        PyErr_SetString(PyExc_ValueError, "out and x must not share storage");
        return nullptr;
    }
    const auto w32 = static_cast<std::int32_t>(width);
    Scratch scratch(layer::runsumScratch(length, w32));
    if (!scratch.data())
        return nullptr;
    Py_BEGIN_ALLOW_THREADS
    for (long long c = 0; c < channels; ++c)
        layer::runsum(out.data() + c * length, signal.data() + c * length, length, w32,
                      static_cast<std::int32_t>(ahead), scratch.data());
    Py_END_ALLOW_THREADS
    Py_RETURN_NONE;
}

// runsum_continue(out, samples, first, n, width, ahead, begin, end, carry):
// outputs begin .. end-1 of the layer's running sum of a signal of n
// samples, samples holding samples first, first+1, ...; carry is a
// writable buffer of four doubles (the sum and the NaN, +Inf and -Inf
// counts of output begin-1, updated to end-1's).
PyObject* runsumContinueEntry(PyObject*, PyObject* args)
{
    PyObject *outObject, *samplesObject, *carryObject;
    long long first, n, width, ahead, begin, end;
    if (!PyArg_ParseTuple(args, "OOLLLLLLO", &outObject, &samplesObject, &first, &n, &width,
                          &ahead, &begin, &end, &carryObject))
        return nullptr;
    Doubles out, samples, carryBuffer;
    if (!out.take(outObject, "out", true) || !samples.take(samplesObject, "samples", false) ||
        !carryBuffer.take(carryObject, "carry", true))
        return nullptr;
    if (!widthAndAhead(width, ahead) || !holds(carryBuffer, 4, "carry") ||
        !holds(out, end - begin, "out"))
        return nullptr;
    // Every sample the outputs read, and the one leaving at begin, must be
    // held: windows of begin-1 .. end-1, cut to the signal.
    if (begin < 0 || end < begin || n < 0 || first < 0) {
        PyErr_SetString(PyExc_ValueError, "runsum_continue: bad range of outputs");
        return nullptr;
    }
    if (end > begin) {
        // W = 1 reads sample i+ahead alone; otherwise the recursion also
        // reads the sample leaving at begin, the first of output begin-1's
        // window.
        const kernels::TermRange low =
            kernels::termRange(width == 1 || begin == 0 ? begin : begin - 1, ahead, width, n);
        const kernels::TermRange high = kernels::termRange(end - 1, ahead, width, n);
        if (low.first <= high.last &&
            (low.first < first || high.last >= first + samples.size())) {
            PyErr_SetString(PyExc_ValueError, "runsum_continue: samples do not hold the windows");
            return nullptr;
        }
    }
    double* const c = carryBuffer.data();
    layer::RunsumCarry carry{c[0], static_cast<layer::Index>(c[1]),
                             static_cast<layer::Index>(c[2]), static_cast<layer::Index>(c[3])};
    Py_BEGIN_ALLOW_THREADS
    layer::runsumContinue(out.data(), samples.data(), first, n,
                          static_cast<std::int32_t>(width), static_cast<std::int32_t>(ahead),
                          begin, end, carry);
    Py_END_ALLOW_THREADS
    c[0] = carry.sum;
    c[1] = static_cast<double>(carry.nans);
    c[2] = static_cast<double>(carry.positive);
    c[3] = static_cast<double>(carry.negative);
    Py_RETURN_NONE;
}

// restart_block(width): the outputs per restart block of the layer's
// running sum, which a caller splitting the outputs must start each piece's
// sums at.
PyObject* restartBlockEntry(PyObject*, PyObject* args)
{
    long long width;
    if (!PyArg_ParseTuple(args, "L", &width) || !widthAndAhead(width, 0))
        return nullptr;
    return PyLong_FromLongLong(layer::restartBlock(static_cast<std::int32_t>(width)));
}

PyMethodDef methods[] = {
    {"vfir_accumulate", vfirAccumulateEntry, METH_VARARGS, nullptr},
    {"vfir_channels", vfirChannelsEntry, METH_VARARGS, nullptr},
    {"rsum_window_sums", rsumWindowSumsEntry, METH_VARARGS, nullptr},
    {"runsum_channels", runsumChannelsEntry, METH_VARARGS, nullptr},
    {"runsum_continue", runsumContinueEntry, METH_VARARGS, nullptr},
    {"restart_block", restartBlockEntry, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef moduleDefinition = {
    PyModuleDef_HEAD_INIT, "_kernels",
    "The kernels of k__vfir and k__rsum and the layer's running sum, on float64 buffers "
    "(private: use the functions of vfir_rsum).",
    -1, methods, nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__kernels(void)
{
    return PyModule_Create(&moduleDefinition);
}
