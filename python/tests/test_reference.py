"""The package against the plain reference loops of references.py, bit for
bit, on random inputs over the shapes and edge cases of the kernels' and
gateways' tests: lengths 0, 1, short and long, banks of 1 to 6 rows and up
to 40 taps, shifts and aheads at both ends of the 32-bit range, signed
zeros, non-finite samples, restart blocks, complex and single data, axes."""

import math

import numpy as np
import pytest

import references as ref
import vfir_rsum

INT32_MAX, INT32_MIN = 2**31 - 1, -(2**31)


def random_values(rng, count, max_exponent=30):
    """Magnitudes 2^-30 .. 2^30, both signs, one in eight a signed zero."""
    values = np.ldexp(2 * rng.random(count) - 1, rng.integers(-max_exponent, max_exponent + 1,
                                                              count))
    kind = rng.integers(0, 16, count)
    values[kind == 0] = 0.0
    values[kind == 1] = -0.0
    return values


def random_shift(rng, n, taps):
    which = rng.integers(0, 100)
    if which < 10:
        return INT32_MAX
    if which < 20:
        return INT32_MIN
    if which < 25:
        return INT32_MAX - taps // 2
    if which < 30:
        return -INT32_MAX
    return int(rng.integers(-taps - 5, n + taps + 6))


def with_non_finite(rng, x, share):
    x = x.copy()
    for value in (math.nan, math.inf, -math.inf):
        x[rng.random(len(x)) < share] = value
    return x


def test_vfirfilter_matches_the_loop_on_random_calls():
    rng = np.random.default_rng(1)
    for trial in range(400):
        rows, taps = int(rng.integers(1, 7)), int(rng.integers(1, 41))
        n = int(rng.integers(0, 120)) if rng.random() < 0.7 else int(rng.integers(0, taps + 1))
        shift = random_shift(rng, n, taps) if rng.random() < 0.5 else int(rng.integers(0, taps))
        bank = random_values(rng, rows * taps).reshape(rows, taps)
        x = random_values(rng, n)
        select = rng.integers(0, rows, n) if rng.random() < 0.8 else int(rng.integers(0, rows))
        if np.ndim(select) == 0 and taps == 1 and rows > 1 and select == 0 and n > 1:
            select = 1
        y = vfir_rsum.vfirfilter(bank, select, x, shift)
        assert ref.same_bits(y, ref.vfirfilter(bank, select, x, shift)), (trial, n, taps, shift)


@pytest.mark.parametrize("bank_kind, x_kind", [
    ("complex", "real"), ("complex", "complex"), ("real", "complex"),
    ("single", "real"), ("real", "single"), ("complex single", "complex"),
    ("real", "int"), ("real", "bool"), ("real", "complex single")])
def test_vfirfilter_complex_and_single_data_by_parts(bank_kind, x_kind):
    rng = np.random.default_rng(2)
    for trial in range(60):
        rows, taps, n = int(rng.integers(1, 5)), int(rng.integers(1, 12)), int(rng.integers(0, 60))
        shift = int(rng.integers(-3, taps + 3))
        bank = random_values(rng, rows * taps).reshape(rows, taps)
        if "complex" in bank_kind:
            bank = bank + 1j * random_values(rng, rows * taps).reshape(rows, taps)
        if "single" in bank_kind:
            bank = bank.astype(np.complex64 if "complex" in bank_kind else np.float32)
        x = random_values(rng, n)
        if "complex" in x_kind:
            x = x + 1j * random_values(rng, n)
        if "single" in x_kind:
            x = x.astype(np.complex64 if "complex" in x_kind else np.float32)
        if x_kind == "int":
            x = rng.integers(-1000, 1000, n)
        if x_kind == "bool":
            x = rng.random(n) < 0.5
        select = rng.integers(0, rows, n)
        y = vfir_rsum.vfirfilter(bank, select, x, shift)
        assert ref.same_bits(y, ref.vfirfilter(bank, select, x, shift)), trial


@pytest.mark.parametrize("shape, axis, per_element", [
    ((7, 3), 0, False), ((7, 3), 0, True), ((3, 7), 1, True), ((3, 7), -1, False),
    ((2, 9, 4), 1, True), ((2, 9, 4), 0, False), ((0, 5), 1, False), ((5, 0), 0, False),
    ((4, 1), 0, True)])
def test_vfirfilter_filters_each_channel_along_the_axis(shape, axis, per_element):
    rng = np.random.default_rng(3)
    bank = random_values(rng, 12).reshape(3, 4)
    x = random_values(rng, int(np.prod(shape))).reshape(shape)
    # A strided view, not contiguous: every stride must be followed.
    x = np.repeat(x, 2, axis=axis).take(np.arange(0, 2 * shape[axis], 2), axis=axis)
    n = shape[axis]
    select = rng.integers(0, 3, shape) if per_element else rng.integers(0, 3, n)
    y = vfir_rsum.vfirfilter(bank, select, x, 2, axis=axis)
    assert y.shape == shape
    moved = np.moveaxis(x, axis, -1).reshape(-1, n)
    moved_select = (np.moveaxis(select, axis, -1).reshape(-1, n) if per_element
                    else np.broadcast_to(select, moved.shape))
    expected = np.array([ref.vfirfilter(bank, s, row, 2) for row, s in zip(moved, moved_select)])
    expected = np.moveaxis(expected.reshape(np.moveaxis(x, axis, -1).shape), -1, axis)
    assert ref.same_bits(y, expected)


def test_vfirfilter_one_dimensional_bank_is_one_filter():
    x = np.array([1.0, 2, 4, 8])
    assert ref.same_bits(vfir_rsum.vfirfilter([1.0, 10], 0, x), np.array([1.0, 12, 24, 48]))
    assert ref.same_bits(vfir_rsum.vfirfilter([[1.0, 10]], [0, 0, 0, 0], x),
                         np.array([1.0, 12, 24, 48]))


def random_scalar(rng, n, is_width):
    which = rng.integers(0, 100)
    if which < 8:
        return INT32_MAX
    if which < 14:
        return 1 if is_width else INT32_MIN
    if which < 18:
        return INT32_MAX - 1 if is_width else -INT32_MAX
    return int(rng.integers(1 if is_width else -n - 3, n + 4))


@pytest.mark.parametrize("non_finite", [0.0, 0.05, 0.3])
def test_runsum_matches_the_definition_on_random_calls(non_finite):
    rng = np.random.default_rng(4)
    for trial in range(400):
        n = int(rng.integers(0, 200))
        width, ahead = random_scalar(rng, n, True), random_scalar(rng, n, False)
        x = with_non_finite(rng, random_values(rng, n), non_finite)
        y = vfir_rsum.runsum(x, width, ahead)
        assert ref.same_bits(y, ref.runsum(x, width, ahead)), (trial, n, width, ahead)


def test_runsum_width_one_is_the_signal_bits_and_all():
    payload = np.array([0x7FF800000000ABCD], dtype=np.uint64).view(np.float64)[0]
    x = np.array([1.5, -0.0, payload, math.inf, -2.0])
    assert np.array_equal(vfir_rsum.runsum(x, 1).view(np.uint64), x.view(np.uint64))
    shifted = vfir_rsum.runsum(x, 1, 2)
    assert np.array_equal(shifted[:3].view(np.uint64), x[2:].view(np.uint64))
    assert np.array_equal(shifted[3:].view(np.uint64), np.zeros(2, np.uint64))


def test_the_compiled_restart_block_is_the_definitions():
    # vfir_rsum.dask starts each chunk's sums at the block the module gives.
    for width in (1, 2, 16383, 16384, 16385, 2**31 - 1):
        assert vfir_rsum._kernels.restart_block(width) == max(ref.B_MIN, 4 * width)


@pytest.mark.parametrize("n, width, ahead", [
    (2 * 2**16 + 100, 5, 2),          # blocks of 2^16 outputs
    (3 * 2**16 + 7, 31, 15),
    (5 * 2**16 + 123, 31, 0),         # four whole blocks side by side, a partial last one
    (9 * 2**16, 31, 1),               # twice four side by side, then one; the last window cut by one
    (2**16 + 40, 2, -70000),          # windows wholly before the signal for a block
    (2**16 + 40, 7, 65600),           # and wholly after it
    (300000, 20000, 9000),            # blocks of 4 * width outputs
    (140000, 16385, 0),
])
def test_runsum_restarts_at_fixed_blocks(n, width, ahead):
    rng = np.random.default_rng(5)
    x = random_values(rng, n)
    # A huge sample, an overflowing window, and non-finite ones, near the
    # block boundaries and inside them.
    for position, value in ((65530, 1e16), (65540, 1e308), (65541, 1e308), (100, math.nan),
                            (131000, math.inf), (131075, -math.inf), (131080, math.inf)):
        if position < n:
            x[position] = value
    # x read in place between huge samples, which would change any sum
    # that read past its ends.
    guarded = np.full(n + 2, 1e200)
    guarded[1:-1] = x
    y = vfir_rsum.runsum(guarded[1:-1], width, ahead)
    assert ref.same_bits(y, ref.runsum(x, width, ahead))


@pytest.mark.parametrize("kind", [np.float32, np.complex128, np.complex64, np.int32, bool])
def test_runsum_complex_single_and_integer_data(kind):
    rng = np.random.default_rng(6)
    for trial in range(60):
        n = int(rng.integers(0, 80))
        width, ahead = int(rng.integers(1, 12)), int(rng.integers(-5, 12))
        x = with_non_finite(rng, random_values(rng, n), 0.05)
        if np.dtype(kind).kind == "c":
            x = ref.complex_of(x, with_non_finite(rng, random_values(rng, n), 0.05))
        if np.dtype(kind).kind in "ib":
            x = rng.integers(-1000, 1000, n) if kind is np.int32 else rng.random(n) < 0.5
        x = np.asarray(x).astype(kind)
        y = vfir_rsum.runsum(x, width, ahead)
        assert ref.same_bits(y, ref.runsum(x, width, ahead)), trial


def test_runsum_sums_each_channel_along_the_axis():
    rng = np.random.default_rng(7)
    x = with_non_finite(rng, random_values(rng, 2 * 30 * 3), 0.03).reshape(2, 30, 3)
    for axis in (0, 1, 2, -1):
        y = vfir_rsum.runsum(x, 4, 1, axis=axis)
        expected = np.apply_along_axis(lambda c: ref.runsum(c, 4, 1), axis, x)
        assert ref.same_bits(y, expected), axis


def test_vfir_accumulate_is_the_plugin_on_random_calls():
    rng = np.random.default_rng(8)
    for trial in range(300):
        rows, taps = int(rng.integers(1, 7)), int(rng.integers(0, 41))
        n = int(rng.integers(0, 120))
        shift = random_shift(rng, n, taps)
        bank = random_values(rng, rows * taps).reshape(rows, taps)
        signal = random_values(rng, n + int(rng.integers(0, 3)))
        select = rng.integers(0, rows, n + int(rng.integers(0, 3)))
        out = random_values(rng, n)
        expected = out.copy()
        ref.vfir_plugin(expected, signal, bank, select, shift)
        vfir_rsum.vfir_accumulate(out, signal, bank, select, shift)
        assert ref.same_bits(out, expected), (trial, n, taps, shift)


def test_vfir_accumulate_reads_shared_storage_term_by_term():
    # Out is Signal: each term reads what the outputs before it wrote.
    x = np.array([1.0, 2, 4, 8, 16])
    vfir_rsum.vfir_accumulate(x, x, np.array([1.0, 10, 100]), np.zeros(5, int), 0)
    assert ref.same_bits(x, np.array([2.0, 44, 1288, 34576, 949152]))
    # Out is Bank: out[0] = 1 + 1*1 becomes the tap of the next output.
    bank_and_out = np.array([1.0, 5])
    vfir_rsum.vfir_accumulate(bank_and_out, np.ones(2), bank_and_out[:1], [0, 0], 0)
    assert ref.same_bits(bank_and_out, np.array([2.0, 7]))
    # Out inside the bank (Fortran order is the kernel's own), and out as a
    # view of the signal further on, against the term-by-term loop.
    rng = np.random.default_rng(9)
    for trial in range(50):
        storage = random_values(rng, 40)
        expected_storage = storage.copy()
        bank = storage[:24].reshape(6, 4).T  # a view: 4 rows of 6 taps, column-major
        e_bank = expected_storage[:24].reshape(6, 4).T
        offset = int(rng.integers(0, 30))
        out, e_out = storage[offset:offset + 10], expected_storage[offset:offset + 10]
        select = rng.integers(0, 4, 10)
        shift = int(rng.integers(-2, 8))
        signal = storage[5:25]
        e_signal = expected_storage[5:25]
        ref.vfir_plugin(e_out, e_signal, e_bank, select, shift)
        vfir_rsum.vfir_accumulate(out, signal, bank, select, shift)
        assert ref.same_bits(storage, expected_storage), trial


def test_vfir_accumulate_strided_arrays_that_share_nothing():
    rng = np.random.default_rng(10)
    storage = random_values(rng, 60)
    out, signal = storage[0::2][:12], storage[1::2][:12]
    bank = np.ascontiguousarray(random_values(rng, 9).reshape(3, 3))  # C order: copied
    select = rng.integers(0, 3, 12)
    expected = out.copy()
    ref.vfir_plugin(expected, signal.copy(), bank, select, 1)
    vfir_rsum.vfir_accumulate(out, signal, bank, select, 1)
    assert ref.same_bits(out, expected)


def test_rsum_window_sums_is_the_plugin_on_random_calls():
    rng = np.random.default_rng(11)
    for trial in range(400):
        n = int(rng.integers(0, 200))
        width, ahead = random_scalar(rng, n, True), random_scalar(rng, n, False)
        signal = with_non_finite(rng, random_values(rng, n + int(rng.integers(0, 3))), 0.02)
        out = np.full(n, 7.25)
        if rng.random() < 0.3:
            out = np.full(2 * n, 7.25)[::2]
        vfir_rsum.rsum_window_sums(out, signal, width, ahead)
        expected = np.array(ref.rsum_plugin([float(v) for v in signal], n, width, ahead))
        assert ref.same_bits(out, expected.reshape(-1)), (trial, n, width, ahead)
