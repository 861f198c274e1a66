"""Every refusal, one row each: the exception, its message (naming the
function, the argument and, for selectors, the index and the value), and,
for the in-place calls, that nothing was written."""

import math

import numpy as np
import pytest

import vfir_rsum
from vfir_rsum import RunsumStream, VfirStream, rsum_window_sums, runsum, vfir_accumulate, vfirfilter

BANK = np.array([[1.0, 2, 3], [4, 5, 6]])
X = np.arange(5.0)

FUNCTION_CASES = [
    # vfirfilter: types
    (lambda: vfirfilter(["a", "b"], 0, X), TypeError, r"vfirfilter: bank must hold numbers .* not <U1"),
    (lambda: vfirfilter(BANK, 0, np.array([1, None], object)), TypeError, r"vfirfilter: x must hold numbers .* not object"),
    (lambda: vfirfilter(BANK, 0, X.astype(np.float16)), TypeError, r"vfirfilter: x must hold numbers .* not float16"),
    (lambda: vfirfilter(BANK, 0, X.astype(np.longdouble)), TypeError, r"vfirfilter: x must hold numbers"),
    (lambda: vfirfilter(BANK, True, X), TypeError, r"vfirfilter: select must hold row numbers \(integers\), not bool"),
    (lambda: vfirfilter(BANK, 1j, X), TypeError, r"vfirfilter: select must hold row numbers \(integers\), not complex128"),
    (lambda: vfirfilter(BANK, "0", X), TypeError, r"vfirfilter: select must hold row numbers"),
    (lambda: vfirfilter(BANK, 0, X, "1"), TypeError, r"vfirfilter: shift must be an integer, not str"),
    (lambda: vfirfilter(BANK, 0, X, True), TypeError, r"vfirfilter: shift must be an integer, not bool"),
    (lambda: vfirfilter(BANK, 0, X, axis=0.0), TypeError, r"vfirfilter: axis must be an integer, not float"),
    # vfirfilter: values
    (lambda: vfirfilter(BANK, 0, X, 1.5), ValueError, r"vfirfilter: shift must be a whole number from -2\^31 to 2\^31-1, not 1.5"),
    (lambda: vfirfilter(BANK, 0, X, 2**31), ValueError, r"vfirfilter: shift must be a whole number from -2\^31 to 2\^31-1, not 2147483648"),
    (lambda: vfirfilter(BANK, 0, X, -2**31 - 1), ValueError, r"not -2147483649"),
    (lambda: vfirfilter(BANK, 0, X, math.nan), ValueError, r"shift must be a whole number .* not nan"),
    (lambda: vfirfilter(np.ones((2, 0)), 0, X), ValueError, r"vfirfilter: bank is empty \(shape \(2, 0\)\)"),
    (lambda: vfirfilter(np.ones(0), 0, X), ValueError, r"vfirfilter: bank is empty \(shape \(0,\)\)"),
    (lambda: vfirfilter(np.ones((2, 2, 2)), 0, X), ValueError, r"vfirfilter: bank must be 1-D \(one filter\) or 2-D \(rows of taps\), not 3-D"),
    (lambda: vfirfilter(BANK, 0, 5.0), ValueError, r"vfirfilter: x must have at least one dimension"),
    (lambda: vfirfilter(BANK, 0, X, axis=1), np.AxisError, r"axis 1 is out of bounds"),
    (lambda: vfirfilter(BANK, [0, 1], X), ValueError, r"vfirfilter: select has shape \(2,\): give a scalar, 5 row numbers \(one per sample along axis 0\) or an array of x's shape \(5,\)"),
    (lambda: vfirfilter(BANK, np.zeros((3, 2), int), np.ones((2, 3)), axis=0), ValueError, r"select has shape \(3, 2\)"),
    (lambda: vfirfilter(BANK, 2, X), ValueError, r"vfirfilter: select = 2 is not a row of bank: each selector must be a whole number from 0 to 1 \(rows count from 0\)"),
    (lambda: vfirfilter(BANK, [0, 1, 0, -1, 0], X), ValueError, r"vfirfilter: select\[3\] = -1 is not a row of bank"),
    (lambda: vfirfilter(BANK, [0, 0.5, 0, 0, 0], X), ValueError, r"vfirfilter: select\[1\] = 0.5 is not a row of bank"),
    (lambda: vfirfilter(BANK, [0, 0, 0, 0, math.nan], X), ValueError, r"vfirfilter: select\[4\] = nan is not a row of bank"),
    # Fractions that adding 1 would round away.
    (lambda: vfirfilter(BANK, [0, 1 - 2**-53, 0, 0, 0], X), ValueError, r"vfirfilter: select\[1\] = 0.9999999999999999 is not a row of bank"),
    (lambda: vfirfilter(BANK, [0, 0, -1e-300, 0, 0], X), ValueError, r"vfirfilter: select\[2\] = -1e-300 is not a row of bank"),
    (lambda: vfirfilter(np.ones((2**20, 1)), [2**20 - 1, 2.0**53 + 2, 0, 0, 0], X), ValueError, r"vfirfilter: select\[1\] = 9007199254740994 is not a row of bank"),
    (lambda: vfirfilter(BANK, np.array([[0, 1, 0], [0, 7, 1]]), np.ones((2, 3))), ValueError, r"vfirfilter: select\[1, 1\] = 7 is not a row of bank"),
    (lambda: vfirfilter(np.ones((3, 1)), 0, X), ValueError, r"vfirfilter: bank is a column of 3 one-tap filters and select is 0 for every output"),
    # runsum
    (lambda: runsum(["1"], 2), TypeError, r"runsum: x must hold numbers"),
    (lambda: runsum(X, 2.5), ValueError, r"runsum: width must be a whole number from 1 to 2\^31-1, not 2.5"),
    (lambda: runsum(X, 0), ValueError, r"runsum: width must be a whole number from 1 to 2\^31-1, not 0"),
    (lambda: runsum(X, 2**31), ValueError, r"runsum: width must be a whole number from 1 to 2\^31-1, not 2147483648"),
    (lambda: runsum(X, math.inf), ValueError, r"runsum: width must be a whole number .* not inf"),
    (lambda: runsum(X, "3"), TypeError, r"runsum: width must be an integer, not str"),
    (lambda: runsum(X, 3, 2**31), ValueError, r"runsum: ahead must be a whole number from -2\^31 to 2\^31-1, not 2147483648"),
    (lambda: runsum(X, 3, None), TypeError, r"runsum: ahead must be an integer, not NoneType"),
    (lambda: runsum(3.0, 3), ValueError, r"runsum: x must have at least one dimension"),
    # streams
    (lambda: VfirStream(np.ones((0, 3))), ValueError, r"VfirStream: bank is empty"),
    (lambda: VfirStream(BANK, 0.5), ValueError, r"VfirStream: shift must be a whole number"),
    (lambda: VfirStream(BANK).push(np.ones((2, 2)), 0), ValueError, r"VfirStream: x must be one block of one signal \(a scalar or 1-D\), not of shape \(2, 2\)"),
    (lambda: VfirStream(BANK).push(X, [0, 1]), ValueError, r"VfirStream.push: select has shape \(2,\): give a scalar or 5 row numbers, one per sample of x"),
    (lambda: VfirStream(BANK).push(X, np.zeros((5, 1), int)), ValueError, r"VfirStream.push: select has shape \(5, 1\)"),
    (lambda: VfirStream(BANK).push(X, [0, 0, 2, 0, 0]), ValueError, r"VfirStream.push: select\[2\] = 2 is not a row of bank"),
    (lambda: VfirStream(BANK).push(X, [0, 1.5, 0, 0, 0]), ValueError, r"VfirStream.push: select\[1\] = 1.5 is not a row of bank"),
    (lambda: VfirStream(BANK).push(["x"], 0), TypeError, r"VfirStream: x must hold numbers"),
    (lambda: RunsumStream(0), ValueError, r"RunsumStream: width must be a whole number from 1"),
    (lambda: RunsumStream(2, 2**31), ValueError, r"RunsumStream: ahead must be a whole number"),
    (lambda: RunsumStream(2).push(np.ones((1, 2))), ValueError, r"RunsumStream: x must be one block of one signal"),
]


@pytest.mark.parametrize("call, exception, message", FUNCTION_CASES)
def test_the_functions_refuse(call, exception, message):
    with pytest.raises(exception, match=message):
        call()


def vfir_args():
    return [np.arange(1.0, 6), np.arange(5.0), BANK.copy(), np.zeros(5, int), 0]


def rsum_args():
    return [np.arange(1.0, 6), np.arange(5.0), 2, 0]


def shared_select_args():
    out = np.zeros(5)
    return [out, np.arange(5.0), BANK.copy(), out, 0]


def replace(args, index, value):
    if index is not None:
        args[index] = value(args) if callable(value) else value
    return args


IN_PLACE_CASES = [
    (vfir_accumulate, vfir_args, 0, [1.0, 2], TypeError, r"vfir_accumulate: out must be a float64 NumPy array, not list"),
    (vfir_accumulate, vfir_args, 0, np.ones(5, np.float32), TypeError, r"vfir_accumulate: out must be a float64 array, not float32"),
    (vfir_accumulate, vfir_args, 1, np.arange(5), TypeError, r"vfir_accumulate: signal must be a float64 array, not int64"),
    (vfir_accumulate, vfir_args, 2, np.ones((2, 3), complex), TypeError, r"vfir_accumulate: bank must be a float64 array, not complex128"),
    (vfir_accumulate, vfir_args, 3, np.zeros(5, bool), TypeError, r"vfir_accumulate: select must hold row numbers \(integers\), not bool"),
    (vfir_accumulate, vfir_args, 4, 0.5, ValueError, r"vfir_accumulate: shift must be a whole number from -2\^31 to 2\^31-1, not 0.5"),
    (vfir_accumulate, vfir_args, 1, np.ones((5, 1)), ValueError, r"vfir_accumulate: signal must be 1-D, not of shape \(5, 1\)"),
    (vfir_accumulate, vfir_args, 2, np.ones((1, 1, 3)), ValueError, r"vfir_accumulate: bank must be 1-D \(one filter\) or 2-D"),
    (vfir_accumulate, vfir_args, 1, np.ones(4), ValueError, r"vfir_accumulate: signal holds 4 elements, fewer than out's 5"),
    (vfir_accumulate, vfir_args, 3, np.zeros(4, int), ValueError, r"vfir_accumulate: select holds 4 elements, fewer than out's 5"),
    (vfir_accumulate, vfir_args, 3, np.array([0, 1, 2, 0, 0]), ValueError, r"vfir_accumulate: select\[2\] = 2 is not a row of bank"),
    (vfir_accumulate, vfir_args, 3, np.array([0, 1, 0, 0, 0.25]), ValueError, r"vfir_accumulate: select\[4\] = 0.25 is not a row of bank"),
    (vfir_accumulate, shared_select_args, None, None, ValueError, r"vfir_accumulate: out and select must not share storage: the kernel would read selectors that outputs have overwritten"),
    (rsum_window_sums, rsum_args, 0, (1.0, 2.0), TypeError, r"rsum_window_sums: out must be a float64 NumPy array, not tuple"),
    (rsum_window_sums, rsum_args, 1, np.arange(5, dtype=np.int32), TypeError, r"rsum_window_sums: signal must be a float64 array, not int32"),
    (rsum_window_sums, rsum_args, 2, 0, ValueError, r"rsum_window_sums: width must be a whole number from 1 to 2\^31-1, not 0"),
    (rsum_window_sums, rsum_args, 2, 1.5, ValueError, r"rsum_window_sums: width must be a whole number from 1 to 2\^31-1, not 1.5"),
    (rsum_window_sums, rsum_args, 3, 2**31, ValueError, r"rsum_window_sums: ahead must be a whole number"),
    (rsum_window_sums, rsum_args, 1, np.ones(3), ValueError, r"rsum_window_sums: signal holds 3 elements, fewer than out's 5"),
    (rsum_window_sums, rsum_args, 1, lambda a: a[0], ValueError, r"rsum_window_sums: out and signal must not share storage"),
    (rsum_window_sums, rsum_args, 1, np.ones((5, 2)), ValueError, r"rsum_window_sums: signal must be 1-D"),
]


@pytest.mark.parametrize("function, make_args, index, value, exception, message", IN_PLACE_CASES)
def test_the_in_place_calls_refuse_and_write_nothing(function, make_args, index, value, exception,
                                                     message):
    args = replace(make_args(), index, value)
    before = [np.array(a, copy=True) for a in args]
    with pytest.raises(exception, match=message):
        function(*args)
    for a, b in zip(args, before):
        assert np.array_equal(np.asarray(a), b, equal_nan=True)


def test_a_read_only_out_is_refused():
    out = np.zeros(5)
    out.flags.writeable = False
    with pytest.raises(ValueError, match="vfir_accumulate: out is read-only"):
        vfir_accumulate(out, X, BANK, np.zeros(5, int), 0)
    with pytest.raises(ValueError, match="rsum_window_sums: out is read-only"):
        rsum_window_sums(out, X, 2, 0)


def test_a_copy_that_would_hide_shared_storage_is_refused():
    storage = np.arange(1.0, 31)
    out = storage[:10]
    # The bank in C order (not the kernel's layout) inside out's storage: a
    # copy would not see out's writes.
    bank = storage[:6].reshape(2, 3)
    before = storage.copy()
    with pytest.raises(ValueError, match="bank shares storage with out and is not contiguous in the kernel's layout"):
        vfir_accumulate(out, storage[10:20], bank, np.zeros(10, int), 0)
    with pytest.raises(ValueError, match="signal shares storage with out and is not contiguous"):
        vfir_accumulate(out, storage[::2], np.ones(2), np.zeros(10, int), 0)
    strided_out = storage[0:20:2]
    with pytest.raises(ValueError, match="out is not contiguous and shares storage with signal"):
        vfir_accumulate(strided_out, storage[:10], np.ones(2), np.zeros(10, int), 0)
    assert np.array_equal(storage, before)


def test_the_compiled_module_checks_what_keeps_memory_safe():
    kernels = vfir_rsum._kernels
    out = np.zeros(4)
    for call, message in [
        (lambda: kernels.vfir_accumulate(out, np.zeros(3), np.ones(1), np.ones(4), 1, 1, 0), "signal holds 3"),
        (lambda: kernels.vfir_accumulate(out, np.zeros(4), np.ones(1), np.ones(4), 2, 1, 0), "bank holds 1"),
        (lambda: kernels.vfir_accumulate(out, np.zeros(4), np.ones(1), np.zeros(4), 1, 1, 0), "select names no row"),
        (lambda: kernels.vfir_accumulate(out, np.zeros(4, np.float32), np.ones(1), np.ones(4), 1, 1, 0), "format 'f'"),
        (lambda: kernels.rsum_window_sums(out, out, 2, 0), "must not share storage"),
        (lambda: kernels.rsum_window_sums(out, np.zeros(4), 0, 0), "width is 0"),
        (lambda: kernels.runsum_channels(out, np.zeros(3), 1, 4, 2, 0), "x holds 3"),
        (lambda: kernels.vfir_channels(out, np.zeros(4), np.ones(1), np.ones(4), 1, 4, 1, 1, 2**31), "shift is"),
        (lambda: kernels.runsum_continue(out, np.zeros(2), 0, 10, 3, 0, 0, 4, np.zeros(4)), "do not hold the windows"),
        (lambda: kernels.restart_block(0), "width is 0"),
    ]:
        with pytest.raises((ValueError, TypeError), match=message):
            call()
    with pytest.raises(BufferError):
        kernels.rsum_window_sums(b"12345678", np.zeros(1), 1, 0)  # read-only buffer
