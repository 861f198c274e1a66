"""vfirfilter and runsum on 1-D dask arrays, for signals larger than one
machine's memory: each output chunk is computed from exactly the samples
its outputs read (and, for runsum, from the start of the restart block its
first output lies in), so the result has the bits of one call on the whole
signal for any chunking.

The same code runs on a cluster: connect a ``distributed.Client`` to the
cluster's scheduler before computing (``Client("tcp://scheduler:8786")``),
with vfir_rsum installed on every worker.
"""

from __future__ import annotations

import numbers

import numpy as np
from numpy.typing import ArrayLike

from . import _checks as checks
from . import _kernels
from ._functions import assemble, channels_of, filter_parts, vfirfilter as _vfirfilter


def _dask():
    try:
        import dask
        import dask.array as da
    except ImportError as missing:  # pragma: no cover - dask is optional
        raise ImportError("vfir_rsum.dask needs dask (pip install 'dask[array]')") from missing
    return dask, da


def _signal(caller: str, x):
    _, da = _dask()
    if not isinstance(x, da.Array):
        raise TypeError(f"{caller}: x must be a dask array, not {type(x).__name__}")
    if x.ndim != 1:
        raise ValueError(f"{caller}: x must be 1-D, not of shape {x.shape}")
    if any(math_nan(c) for c in x.chunks[0]):
        raise ValueError(f"{caller}: x must have known chunk sizes (x.compute_chunk_sizes())")
    checks.data(caller, "x", np.empty(0, x.dtype))  # its kind
    n = x.shape[0]
    if n > checks.INT32_MAX:
        raise ValueError(f"{caller}: x is too large: 2^31 or more samples")
    return n


def math_nan(value) -> bool:
    return isinstance(value, float) and value != value


def _chunk_bounds(chunks):
    bounds = np.concatenate([[0], np.cumsum(chunks)]).astype(np.int64)
    return list(zip(bounds[:-1].tolist(), bounds[1:].tolist()))


def _result_dtype(x_dtype, bank: checks.Data = None) -> np.dtype:
    probe = checks.data("", "x", np.empty(0, x_dtype))
    complex_result = probe.complex or (bank is not None and bank.complex)
    single = probe.single or (bank is not None and bank.single)
    return checks.result_dtype(complex_result, single)


def _filter_frame(bank, samples, frame_select, shift, first, last, single):
    """Outputs first .. last-1 of a frame of samples (frame positions)."""
    signal = checks.data("vfir_rsum.dask.vfirfilter", "x", samples)
    # A chunk may be any strided view (dask's ones are a broadcast, stride 0):
    # the kernel takes contiguous rows.
    parts = filter_parts(bank, frame_select, [channels_of(p, -1) for p in signal.parts], shift)
    return assemble([part[0, first:last] for part in parts], single)


def _frame_selectors(select, rows, offset, before, count, after):
    """The frame's selectors (from 1): any row for the frame outputs that are
    dropped, the chunk's own for its outputs (checked, named by their index
    in the whole select)."""
    chosen = checks.kernel_selectors("vfir_rsum.dask.vfirfilter",
                                     checks.row_numbers("vfir_rsum.dask.vfirfilter", "select",
                                                        select), rows, offset)
    if chosen.ndim == 0:
        chosen = np.full(count, float(chosen))
    return np.concatenate([np.ones(before), chosen, np.ones(after)])


def vfirfilter(bank: ArrayLike, select, x, shift: int = 0):
    """:func:`vfir_rsum.vfirfilter` on a 1-D dask array ``x``.

    ``select`` is a scalar or a 1-D dask array of x's length (it is rechunked
    like ``x``), selectors counted from 0.  Each output chunk is one kernel
    call on the samples from K-1-shift before its first output to shift
    after its last, cut to the signal (exactly what its outputs read), so
    the result has one call's bits for any chunking.  A bad selector is
    reported when its chunk is computed.

    Examples
    --------
    >>> import numpy as np, dask.array as da
    >>> from vfir_rsum import dask as vd, vfirfilter
    >>> x = np.arange(10.0)
    >>> y = vd.vfirfilter([1.0, 1, 1], 0, da.from_array(x, chunks=3), 1)
    >>> np.array_equal(y.compute(), vfirfilter([1.0, 1, 1], 0, x, 1))
    True
    """
    dask, da = _dask()
    caller = "vfir_rsum.dask.vfirfilter"
    bank_data = checks.bank_rows(caller, bank)
    shift = checks.whole_number(caller, "shift", shift, checks.INT32_MIN, checks.INT32_MAX)
    n = _signal(caller, x)
    rows, taps = bank_data.shape
    dtype = _result_dtype(x.dtype, bank_data)
    if isinstance(select, da.Array):
        if select.shape != (n,):
            raise ValueError(f"{caller}: select has shape {select.shape}: give a scalar or {n} "
                             f"row numbers, one per sample of x")
        select = select.rechunk(x.chunks)
    else:
        scalar = checks.row_numbers(caller, "select", select)
        if scalar.ndim != 0:
            raise ValueError(f"{caller}: select must be a scalar or a dask array")
        # The scalar's checks, and the column-of-gains rule, as vfirfilter has them.
        _vfirfilter(bank, select, np.zeros(min(n, 2)), shift)
    kernel_bank = [checks.kernel_bank(part) for part in bank_data.parts]
    single = dtype in (np.float32, np.complex64)
    pieces = []
    for p0, p1 in _chunk_bounds(x.chunks[0]):
        # The samples these outputs read, and the frame that also holds the
        # outputs' own positions: all within the signal.
        lo = max(0, p0 + shift - taps + 1)
        hi = min(n - 1, p1 - 1 + shift)
        first, last = min(lo, p0), max(hi, p1 - 1)
        chunk_select = select[p0:p1] if isinstance(select, da.Array) else select
        frame_select = dask.delayed(_frame_selectors)(chunk_select, rows, p0, p0 - first,
                                                      p1 - p0, last - p1 + 1)
        piece = dask.delayed(_filter_frame)(kernel_bank, x[first:last + 1], frame_select, shift,
                                            p0 - first, p1 - first, single)
        pieces.append(da.from_delayed(piece, shape=(p1 - p0,), dtype=dtype))
    if not pieces:
        return da.zeros((0,), dtype=dtype, chunks=x.chunks)
    return da.concatenate(pieces)


def _runsum_frame(samples, first, n, width, ahead, begin, p0, p1, single):
    signal = checks.data("vfir_rsum.dask.runsum", "x", samples)
    parts = []
    for part in signal.parts:
        out = np.empty(p1 - begin)
        _kernels.runsum_continue(out, np.ascontiguousarray(part), first, n, width, ahead, begin,
                                 p1, np.zeros(4))
        parts.append(out[p0 - begin:])
    return assemble(parts, single)


def runsum(x, width: int, ahead: int = 0):
    """:func:`vfir_rsum.runsum` on a 1-D dask array ``x``.

    Each output chunk is summed from the start of the restart block its first
    output lies in (blocks of max(2**16, 4*width) outputs at fixed
    positions), on exactly the samples those outputs' windows hold, so the
    result has one call's bits for any chunking; a chunk may recompute up to
    one block of outputs before its own.

    Examples
    --------
    >>> import numpy as np, dask.array as da
    >>> from vfir_rsum import dask as vd, runsum
    >>> x = np.arange(10.0)
    >>> y = vd.runsum(da.from_array(x, chunks=4), 3, 1)
    >>> np.array_equal(y.compute(), runsum(x, 3, 1))
    True
    """
    dask, da = _dask()
    caller = "vfir_rsum.dask.runsum"
    width = checks.whole_number(caller, "width", width, 1, checks.INT32_MAX)
    ahead = checks.whole_number(caller, "ahead", ahead, checks.INT32_MIN, checks.INT32_MAX)
    n = _signal(caller, x)
    dtype = _result_dtype(x.dtype)
    single = dtype in (np.float32, np.complex64)
    block = _kernels.restart_block(width)
    pieces = []
    for p0, p1 in _chunk_bounds(x.chunks[0]):
        begin = p0 if width == 1 else p0 - p0 % block
        # From the sample leaving at output begin (the first of output
        # begin-1's window), which runsum_continue asks to hold.
        lo = min(n, max(0, begin + ahead - width))
        hi = max(lo - 1, min(n - 1, p1 - 1 + ahead))
        piece = dask.delayed(_runsum_frame)(x[lo:hi + 1], lo, n, width, ahead, begin, p0, p1,
                                            single)
        pieces.append(da.from_delayed(piece, shape=(p1 - p0,), dtype=dtype))
    if not pieces:
        return da.zeros((0,), dtype=dtype, chunks=x.chunks)
    return da.concatenate(pieces)
