"""vfirfilter, runsum and the in-place calls vfir_accumulate and
rsum_window_sums: argument handling in NumPy over the compiled kernels."""

from __future__ import annotations

from typing import List, Optional

import numpy as np
from numpy.typing import ArrayLike, NDArray

from . import _checks as checks
from . import _kernels


def filter_parts(bank: List[np.ndarray], selectors: np.ndarray, signal: List[np.ndarray],
                 shift: int) -> List[np.ndarray]:
    """The layer's filter on (channels, n) float64 parts: k__vfir into a
    fresh zero output per channel and part, the parts combined as a complex
    product (each part filtered on its own, then one rounded subtraction or
    addition).  bank holds the kernel-layout parts of an A-by-K bank."""
    channels, n = signal[0].shape
    taps, rows = bank[0].shape

    def one(bank_part: np.ndarray, signal_part: np.ndarray) -> np.ndarray:
        # Zeros written here rather than numpy.zeros' untouched pages, which
        # the kernel would fault in twice (read, then write).
        out = np.empty((channels, n))
        out.fill(0.0)
        _kernels.vfir_channels(out, signal_part, bank_part, selectors, channels, n, rows, taps,
                               shift)
        return out

    if len(bank) == 1:
        return [one(bank[0], part) for part in signal]
    if len(signal) == 1:
        return [one(bank[0], signal[0]), one(bank[1], signal[0])]
    real = one(bank[0], signal[0]) - one(bank[1], signal[1])
    imaginary = one(bank[0], signal[1]) + one(bank[1], signal[0])
    return [real, imaginary]


def assemble(parts: List[np.ndarray], single: bool) -> np.ndarray:
    """One array from its real and imaginary parts, rounded to single when
    asked."""
    dtype = checks.result_dtype(len(parts) == 2, single)
    if len(parts) == 1 and dtype == np.float64:
        return parts[0]
    result = np.empty(parts[0].shape, dtype)
    if len(parts) == 2:
        result.real = parts[0]
        result.imag = parts[1]
    else:
        result[...] = parts[0]
    return result


def channels_of(part: np.ndarray, axis: int) -> np.ndarray:
    """A part as contiguous (channels, n) rows, n along axis."""
    moved = np.moveaxis(part, axis, -1)
    channels = int(np.prod(moved.shape[:-1], dtype=np.int64))
    return np.ascontiguousarray(moved.reshape(channels, moved.shape[-1]))


def back_to_shape(rows: np.ndarray, shape, axis: int) -> np.ndarray:
    """(channels, n) rows back in the shape of x, n along axis (C order)."""
    moved_shape = tuple(s for i, s in enumerate(shape) if i != axis) + (shape[axis],)
    moved = rows.reshape(moved_shape)
    if axis == len(shape) - 1:
        return moved
    return np.ascontiguousarray(np.moveaxis(moved, -1, axis))


def vfirfilter(bank: ArrayLike, select: ArrayLike, x: ArrayLike, shift: int = 0, *,
               axis: int = -1) -> NDArray:
    """Filter a signal with a filter chosen anew for every output.

    Output i along ``axis`` is ::

        y[i] = sum over k = 0 .. K-1 of bank[select[i], k] * x[i + shift - k]

    with the samples outside ``x`` taken as 0: ``shift`` 0 (the default) is
    causal, as ``scipy.signal.lfilter(b, 1, x)`` with one row ``b``;
    ``(K-1)//2`` centres an odd filter; ``K-1`` looks ``K-1`` samples ahead.
    Each output adds its terms oldest sample first, each product rounded to
    double before it is added, as the k__vfir plug-in does: the result has
    the bits of the Octave ``vfirfilter`` on the same data.

    Parameters
    ----------
    bank : array_like
        A 2-D array of A rows of K taps (row r is filter r, tap 0 multiplying
        the newest sample), or a 1-D array: one filter.  Real or complex.
    select : array_like of int
        **The row of bank for each output, counted from 0** (NumPy's
        convention; the Octave layer counts from 1): a scalar (one filter for
        every output), a 1-D array with one row number per sample along
        ``axis`` (the same for every channel), or an array of ``x``'s shape.
        Integers, or floats holding whole numbers, from 0 to A-1.
    x : array_like
        The signal: any shape, filtered along ``axis``; every other index is
        a channel of its own.  Real or complex.
    shift : int, optional
        A whole number from -2^31 to 2^31-1 (default 0).
    axis : int, optional
        The axis of the samples (default -1, the last).

    Returns
    -------
    numpy.ndarray
        An array of ``x``'s shape: float64, or complex128 when ``x`` or
        ``bank`` is complex; float32 (complex64) when either is single, the
        sums formed in double and rounded once.  Integers and booleans give
        float64.  Complex data is filtered by parts: with a real bank,
        ``y.real`` and ``y.imag`` are the filters of ``x.real`` and
        ``x.imag``; with a complex bank and complex ``x``, ``y.real`` is
        F(bank.real, x.real) - F(bank.imag, x.imag) and ``y.imag`` is
        F(bank.real, x.imag) + F(bank.imag, x.real), each F formed on its own.

    Raises
    ------
    TypeError
        For data that is not numbers (strings, objects, float16, long double),
        boolean or complex selectors, a non-integer shift or axis.
    ValueError
        For an empty bank, a bank of more than two dimensions, a selector that
        is not a whole number from 0 to A-1 (the message names its index and
        value), a ``select`` of another shape, a shift outside the 32-bit
        range, 2^31 or more samples, and a 2-D bank of one tap per row with
        ``select`` 0 for every output (a column of A gains, one of which is
        used: give one filter's taps as a 1-D array).

    Examples
    --------
    A 3-tap moving average that switches to a difference halfway:

    >>> import numpy as np
    >>> from vfir_rsum import vfirfilter
    >>> bank = np.array([[1, 1, 1], [1, -1, 0]]) / np.array([[3], [1]])
    >>> vfirfilter(bank, [0, 0, 0, 1, 1, 1], [3.0, 6, 9, 12, 15, 18])
    array([1., 3., 6., 3., 3., 3.])
    """
    caller = "vfirfilter"
    bank_data = checks.bank_rows(caller, bank)
    select_array = checks.row_numbers(caller, "select", select)
    signal = checks.data(caller, "x", x)
    shift = checks.whole_number(caller, "shift", shift, checks.INT32_MIN, checks.INT32_MAX)
    shape = signal.shape
    axis = checks.normalize_axis(caller, axis, len(shape))
    n = checks.samples_per_channel(caller, shape, axis)
    if not (select_array.ndim == 0 or select_array.shape == (n,) or select_array.shape == shape):
        raise ValueError(
            f"{caller}: select has shape {select_array.shape}: give a scalar, {n} row numbers "
            f"(one per sample along axis {axis}) or an array of x's shape {shape}"
        )
    rows, taps = bank_data.shape
    selectors = checks.kernel_selectors(caller, select_array, rows)
    if taps == 1 and rows > 1 and select_array.ndim == 0 and selectors == 1.0 and n > 1:
        raise ValueError(
            f"{caller}: bank is a column of {rows} one-tap filters and select is 0 for every "
            f"output: give the taps of one filter as a 1-D array, bank.ravel()"
        )

    if select_array.ndim == 0:
        selectors = np.full(n, float(selectors))
    if selectors.ndim != 1:
        selectors = channels_of(selectors, axis)
    parts = filter_parts([checks.kernel_bank(part) for part in bank_data.parts], selectors,
                         [channels_of(part, axis) for part in signal.parts], shift)
    parts = [back_to_shape(part, shape, axis) for part in parts]
    return assemble(parts, signal.single or bank_data.single)


def runsum(x: ArrayLike, width: int, ahead: int = 0, *, axis: int = -1) -> NDArray:
    """Running window sums, as a new array.

    Output i along ``axis`` sums the window of ``width`` samples that ends
    ``ahead`` samples after it, cut at both ends of ``x``::

        y[i] = x[a] + ... + x[b],  a = max(0, i + ahead - width + 1),  b = min(n-1, i + ahead)

    ``ahead`` 0 (the default) sums the ``width`` samples up to the current
    one; ``width = 2*ahead + 1`` centres the window.  The sums are those of
    the Octave ``runsum``, bit for bit:

    * ``width`` 1 gives ``x`` itself (shifted by ``ahead``, 0 outside).
    * Otherwise each output comes from the previous one by adding the sample
      entering the window and subtracting the one leaving it (k__rsum's
      recursion, so the cost per sample does not depend on ``width``), and
      the recursion starts afresh every ``B = max(2**16, 4*width)`` outputs
      at fixed positions (outputs 0, B, 2B, ...), each start summing its
      window in ascending order.  A rounding residue, a huge sample that
      swallowed small ones, or a window sum that overflowed to infinity thus
      lasts at most to the end of the block in which it left the window.
    * A NaN or infinite sample affects only the outputs whose window holds
      it: NaN where the window holds a NaN or both infinities, +inf or -inf
      where it holds only that infinity.  An empty window gives +0.

    Parameters
    ----------
    x : array_like
        The signal: any shape, summed along ``axis``; every other index is a
        channel of its own.  Real or complex (the parts summed on their own).
    width : int
        A whole number from 1 to 2^31-1.
    ahead : int, optional
        A whole number from -2^31 to 2^31-1 (default 0).
    axis : int, optional
        The axis of the samples (default -1).

    Returns
    -------
    numpy.ndarray
        An array of ``x``'s shape: float64 or complex128; float32 (complex64)
        for single ``x``, summed in double and rounded once.  Integers and
        booleans give float64.

    Raises
    ------
    TypeError
        For data that is not numbers, a non-integer ``width``, ``ahead`` or
        ``axis``.
    ValueError
        For ``width`` below 1 or from 2^31 on, ``ahead`` outside the 32-bit
        range, fractional values, 2^31 or more samples.

    Examples
    --------
    >>> from vfir_rsum import runsum
    >>> runsum([1.0, 2, 3, 4, 5, 6], 3)
    array([ 1.,  3.,  6.,  9., 12., 15.])
    >>> runsum([1.0, 2, 3, 4, 5, 6], 3, 1)
    array([ 3.,  6.,  9., 12., 15., 11.])
    """
    caller = "runsum"
    signal = checks.data(caller, "x", x)
    width = checks.whole_number(caller, "width", width, 1, checks.INT32_MAX)
    ahead = checks.whole_number(caller, "ahead", ahead, checks.INT32_MIN, checks.INT32_MAX)
    shape = signal.shape
    axis = checks.normalize_axis(caller, axis, len(shape))
    n = checks.samples_per_channel(caller, shape, axis)
    parts = []
    for part in signal.parts:
        rows = channels_of(part, axis)
        out = np.empty(rows.shape)
        _kernels.runsum_channels(out, rows, rows.shape[0], n, width, ahead)
        parts.append(back_to_shape(out, shape, axis))
    return assemble(parts, signal.single)


def vfir_accumulate(out: NDArray[np.float64], signal: ArrayLike, bank: ArrayLike,
                    select: ArrayLike, shift: int) -> None:
    """Add the varying-filter convolution of ``signal`` into ``out``, in place.

    The k__vfir plug-in for NumPy: for i = 0 .. N-1, N = ``len(out)``, in
    ascending order, and within output i in ascending sample index j::

        out[i] += signal[j] * bank[select[i], i + shift - j]

    over j from max(0, i+shift-K+1) to min(N-1, i+shift), each product
    rounded to double and each sum stored into ``out[i]`` before the next
    term reads it.  So ``out`` may share storage with ``signal`` or ``bank``
    (an output then reads what earlier outputs wrote), with the plug-in's
    bits.

    Parameters
    ----------
    out : numpy.ndarray of float64
        1-D, writable: the N outputs, added to.
    signal : array_like of float64
        1-D, at least N samples (the first N are read).
    bank : array_like of float64
        A 2-D array of A rows of K taps, or a 1-D array: one filter.
    select : array_like of int
        1-D, at least N row numbers **counted from 0** (the first N are
        read), integers or whole floats from 0 to A-1.  Unlike the plug-in's
        Select it may not share storage with ``out``: the plug-in then reads
        selectors that outputs overwrote, and may stop half-way.
    shift : int
        A whole number from -2^31 to 2^31-1.

    With N = 0 or K = 0 nothing is read or written (after the checks of
    the types, sizes and shift).  ``signal`` and ``bank`` are read in place
    when they are contiguous in the kernel's layout (``bank`` as
    ``numpy.asfortranarray`` lays it out); otherwise they are copied first,
    which is refused when they share storage with ``out``.  A refusal
    writes nothing.

    Examples
    --------
    >>> import numpy as np
    >>> from vfir_rsum import vfir_accumulate
    >>> out = np.ones(4)
    >>> vfir_accumulate(out, np.array([1.0, 2, 4, 8]), np.array([1.0, 10]), np.zeros(4, int), 0)
    >>> out
    array([ 2., 13., 25., 49.])
    """
    caller = "vfir_accumulate"
    out = checks.float64_array(caller, "out", out, writable=True)
    signal = checks.float64_array(caller, "signal", signal)
    bank = checks.float64_array(caller, "bank", bank)
    select = checks.row_numbers(caller, "select", select)
    shift = checks.whole_number(caller, "shift", shift, checks.INT32_MIN, checks.INT32_MAX)
    checks.one_dimensional(caller, "out", out)
    checks.one_dimensional(caller, "signal", signal)
    checks.one_dimensional(caller, "select", select)
    if bank.ndim not in (1, 2):
        raise ValueError(f"{caller}: bank must be 1-D (one filter) or 2-D (rows of taps), not "
                         f"{bank.ndim}-D")
    rows, taps = (1, bank.shape[0]) if bank.ndim == 1 else bank.shape
    n = out.shape[0]
    if max(n, rows, taps, rows * taps) > checks.INT32_MAX:
        raise ValueError(f"{caller}: arrays of 2^31 or more elements are not supported")
    if n == 0 or taps == 0:
        return
    for name, array in (("signal", signal), ("select", select)):
        if array.shape[0] < n:
            raise ValueError(f"{caller}: {name} holds {array.shape[0]} elements, fewer than "
                             f"out's {n}")
    selectors = checks.kernel_selectors(caller, select[:n], rows)
    if np.shares_memory(out, select):
        raise ValueError(
            f"{caller}: out and select must not share storage: the kernel would read selectors "
            f"that outputs have overwritten"
        )
    signal = checks.contiguous_or_copy(caller, "signal", signal[:n], out,
                                       signal[:n].flags.c_contiguous)
    kernel_bank = bank if bank.ndim == 1 else bank.T
    kernel_bank = checks.contiguous_or_copy(caller, "bank", kernel_bank, out,
                                            kernel_bank.flags.c_contiguous)
    if out.flags.c_contiguous:
        _kernels.vfir_accumulate(out, signal, kernel_bank, selectors, rows, taps, shift)
        return
    for name, array in (("signal", signal), ("bank", kernel_bank)):
        if np.shares_memory(array, out):
            raise ValueError(
                f"{caller}: out is not contiguous and shares storage with {name}: the kernel "
                f"must write out in place for {name} to see its writes; pass a contiguous out"
            )
    work = np.ascontiguousarray(out)
    _kernels.vfir_accumulate(work, signal, kernel_bank, selectors, rows, taps, shift)
    out[...] = work


def rsum_window_sums(out: NDArray[np.float64], signal: ArrayLike, width: int,
                     ahead: int) -> None:
    """Overwrite ``out`` with running window sums of ``signal``, in place.

    The k__rsum plug-in for NumPy: with N = ``len(out)``, ``out[0]`` is the
    window of output 0 summed in ascending order from +0, and each later
    output is the previous one plus the sample entering its window, minus
    the one leaving it (each only when it lies in ``signal[:N]``); the window
    of output i is ``signal[i+ahead-width+1 .. i+ahead]`` cut to 0 .. N-1.
    One recursion over the whole call: unlike :func:`runsum`, a NaN or
    infinity reaches every later output, and rounding residues stay.

    Parameters
    ----------
    out : numpy.ndarray of float64
        1-D, writable; its old contents are never read.
    signal : array_like of float64
        1-D, at least N samples (the first N are read); no storage shared
        with ``out``.
    width : int
        A whole number from 1 to 2^31-1 (the plug-in truncates fractions;
        here they are refused).
    ahead : int
        A whole number from -2^31 to 2^31-1.

    Examples
    --------
    >>> import numpy as np
    >>> from vfir_rsum import rsum_window_sums
    >>> out = np.empty(5)
    >>> rsum_window_sums(out, np.array([1.0, 2, 3, 4, 5]), 2, 0)
    >>> out
    array([1., 3., 5., 7., 9.])
    """
    caller = "rsum_window_sums"
    out = checks.float64_array(caller, "out", out, writable=True)
    signal = checks.float64_array(caller, "signal", signal)
    width = checks.whole_number(caller, "width", width, 1, checks.INT32_MAX)
    ahead = checks.whole_number(caller, "ahead", ahead, checks.INT32_MIN, checks.INT32_MAX)
    checks.one_dimensional(caller, "out", out)
    checks.one_dimensional(caller, "signal", signal)
    n = out.shape[0]
    if n > checks.INT32_MAX:
        raise ValueError(f"{caller}: arrays of 2^31 or more elements are not supported")
    if n == 0:
        return
    if signal.shape[0] < n:
        raise ValueError(f"{caller}: signal holds {signal.shape[0]} elements, fewer than out's {n}")
    if np.shares_memory(out, signal[:n]):
        raise ValueError(f"{caller}: out and signal must not share storage")
    samples = np.ascontiguousarray(signal[:n])
    if out.flags.c_contiguous:
        _kernels.rsum_window_sums(out, samples, width, ahead)
        return
    work = np.empty(n)
    _kernels.rsum_window_sums(work, samples, width, ahead)
    out[...] = work
