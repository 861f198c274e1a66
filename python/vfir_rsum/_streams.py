"""VfirStream and RunsumStream: vfirfilter and runsum on a signal that
arrives in blocks, the concatenated outputs equal to one call bit for bit."""

from __future__ import annotations

from typing import List, Optional

import numpy as np
from numpy.typing import ArrayLike, NDArray

from . import _checks as checks
from . import _kernels
from ._functions import assemble, filter_parts


class _Blocks:
    """What both streams share: one signal's blocks, all of one kind (real
    or complex, double or single), each as its float64 parts."""

    def __init__(self, caller: str, bank_complex: bool, bank_single: bool):
        self.caller = caller
        self.ended = False
        self.bank_complex = bank_complex
        self.bank_single = bank_single
        self.kind: Optional[np.dtype] = None  # the blocks' own, from the first samples
        self.has_samples = False

    def check_open(self) -> None:
        if self.ended:
            raise ValueError(f"{self.caller}: the stream has ended: start a new one")

    def block(self, x) -> checks.Data:
        block = checks.data(self.caller, "x", x)
        if len(block.shape) > 1:
            raise ValueError(
                f"{self.caller}: x must be one block of one signal (a scalar or 1-D), not of "
                f"shape {block.shape}"
            )
        block.parts = [part.reshape(-1) for part in block.parts]
        kind = checks.result_dtype(block.complex, block.single)
        if block.shape[0] == 0:
            # An empty block's kind holds only until samples arrive.
            if not self.has_samples:
                self.kind = kind
            return block
        if not self.has_samples:
            self.has_samples = True
            self.kind = kind
        elif kind != self.kind:
            raise TypeError(
                f"{self.caller}: x is {kind} (as a block), the stream's earlier samples were "
                f"{self.kind}: give every block of a stream the same dtype"
            )
        return block

    @property
    def single(self) -> bool:
        return self.bank_single or self.kind in (np.float32, np.complex64)

    def empty(self) -> np.ndarray:
        complex_blocks = self.kind is not None and self.kind.kind == "c"
        return np.empty(0, checks.result_dtype(complex_blocks or self.bank_complex, self.single))


def _join(held: List[np.ndarray], new: List[np.ndarray]) -> List[np.ndarray]:
    if not held:
        return [np.ascontiguousarray(part) for part in new]
    if not new:
        return held
    return [np.concatenate([h, p]) for h, p in zip(held, new)]


class VfirStream:
    """vfirfilter on a signal that arrives in blocks.

    ``VfirStream(bank, shift)`` starts a stream of one signal filtered with
    the rows of ``bank`` (as in :func:`vfirfilter`: 2-D rows of taps, or 1-D
    one filter; real or complex); ``push(x, select)`` takes the next block
    and its selectors and returns the outputs now complete; ``finish()``
    returns the rest.  Concatenated in order, the outputs are
    ``vfirfilter(bank, select_all, x_all, shift)`` bit for bit, however the
    signal is split.

    With ``shift <= 0`` every block returns as many outputs as it has
    samples and ``finish`` none; with ``shift > 0`` output i needs the
    samples up to i + shift, so each block returns the outputs whose
    look-ahead has arrived, always holding back the last ``shift``, and
    ``finish`` returns those.  Each block is one k__vfir call over the last
    K-1-shift samples before the next output (its history), the samples of
    the outputs held back and the new ones, so each output adds the same
    terms in the same order as one call; the history's outputs are formed
    again and dropped, at most (K-1)*K terms more per block for
    0 <= shift < K: use blocks longer than the filter.

    Every block of a stream has the same dtype (empty blocks apart); its
    outputs have the dtype vfirfilter gives.  Unlike vfirfilter, a block
    cannot tell a column of gains from a filter, so a 2-D bank of one tap
    per row is always A gains.

    Examples
    --------
    >>> import numpy as np
    >>> from vfir_rsum import VfirStream, vfirfilter
    >>> bank = np.array([[1.0, 1, 1], [1, -1, 0]])
    >>> x = np.arange(10.0)
    >>> select = np.repeat([0, 1], 5)
    >>> stream = VfirStream(bank, 1)
    >>> parts = [stream.push(x[:4], select[:4]), stream.push(x[4:], select[4:]), stream.finish()]
    >>> np.array_equal(np.concatenate(parts), vfirfilter(bank, select, x, 1))
    True
    """

    def __init__(self, bank: ArrayLike, shift: int = 0):
        caller = "VfirStream"
        bank_data = checks.bank_rows(caller, bank)
        self._shift = checks.whole_number(caller, "shift", shift, checks.INT32_MIN,
                                          checks.INT32_MAX)
        self._rows, self._taps = bank_data.shape
        self._bank = [checks.kernel_bank(part) for part in bank_data.parts]
        self._blocks = _Blocks(caller, bank_data.complex, bank_data.single)
        # history: the samples from the first one the next output reads (or
        # from the signal's start) to the last one received; the last
        # len(pending) of them belong to the outputs held back, whose
        # selectors (from 1) pending holds.
        self._history: List[np.ndarray] = []
        self._pending = np.empty(0)
        self._emitted = 0

    def push(self, x: ArrayLike, select: ArrayLike) -> NDArray:
        """Take the next block ``x`` (a scalar or 1-D) with its selectors
        ``select`` (a scalar, or one row number per sample of ``x``, counted
        from 0), and return the outputs now complete."""
        caller = "VfirStream.push"
        self._blocks.check_open()
        select_array = checks.row_numbers(caller, "select", select)
        block = self._blocks.block(x)
        n = block.shape[0]
        if not (select_array.ndim == 0 or select_array.shape == (n,)):
            raise ValueError(
                f"{caller}: select has shape {select_array.shape}: give a scalar or {n} row "
                f"numbers, one per sample of x"
            )
        selectors = checks.kernel_selectors(caller, select_array, self._rows)
        if selectors.ndim == 0:
            selectors = np.full(n, float(selectors))
        return self._outputs(block.parts, selectors, False)

    def finish(self) -> NDArray:
        """End the stream and return the outputs still held back."""
        self._blocks.check_open()
        outputs = self._outputs([], np.empty(0), True)
        self._blocks.ended = True
        return outputs

    def _outputs(self, new: List[np.ndarray], selectors: np.ndarray, at_end: bool) -> np.ndarray:
        if not new or new[0].shape[0] == 0:
            new = []
            selectors = np.empty(0)
        samples = _join(self._history, new)
        known = np.concatenate([self._pending, selectors])
        count = known.shape[0] if at_end else max(0, known.shape[0] - max(0, self._shift))
        if not samples:
            return self._blocks.empty()
        before = samples[0].shape[0] - known.shape[0]
        # The history's outputs are formed and dropped: any row serves them.
        frame_select = np.concatenate([np.ones(before), known])
        frame = [part.reshape(1, -1) for part in samples]
        parts = filter_parts(self._bank, frame_select, frame, self._shift)
        outputs = assemble([part[0, before:before + count] for part in parts],
                           self._blocks.single)
        # The next output is emitted; it reads from K-1-shift samples before
        # it, and nothing before the signal's start exists.
        self._emitted += count
        keep = min(self._emitted, max(0, self._taps - 1 - self._shift))
        self._history = [part[before + count - keep:] for part in samples]
        self._pending = known[count:]
        return outputs


class RunsumStream:
    """runsum on a signal that arrives in blocks.

    ``RunsumStream(width, ahead)`` starts a stream of running sums (as in
    :func:`runsum`); ``push(x)`` takes the next block and returns the
    outputs now complete; ``finish()`` returns the rest.  Concatenated in
    order, the outputs are ``runsum(x_all, width, ahead)`` bit for bit,
    however the signal is split: the same restart blocks at the same fixed
    positions, the same non-finite outputs.

    With ``ahead <= 0`` every block returns as many outputs as it has
    samples and ``finish`` none; with ``ahead > 0`` each block holds back
    the last ``ahead`` outputs, whose look-ahead is still to come, and
    ``finish`` returns those.  k__rsum starts every call afresh, so the
    stream continues the recursion itself, in k__rsum's order (the previous
    sum plus the entering sample, then minus the leaving one, each rounded
    to double), from one restart block to the next; it keeps the last sum
    and the samples still to leave the window.

    Every block of a stream has the same dtype (empty blocks apart).

    Examples
    --------
    >>> import numpy as np
    >>> from vfir_rsum import RunsumStream, runsum
    >>> x = np.arange(10.0)
    >>> stream = RunsumStream(3, 1)
    >>> parts = [stream.push(x[:3]), stream.push(x[3:]), stream.finish()]
    >>> np.array_equal(np.concatenate(parts), runsum(x, 3, 1))
    True
    """

    def __init__(self, width: int, ahead: int = 0):
        caller = "RunsumStream"
        self._width = checks.whole_number(caller, "width", width, 1, checks.INT32_MAX)
        self._ahead = checks.whole_number(caller, "ahead", ahead, checks.INT32_MIN,
                                          checks.INT32_MAX)
        self._blocks = _Blocks(caller, False, False)
        # held: samples first .. received-1, from the first one a later output
        # reads; carries: per part, output emitted-1's sum and the NaN, +Inf
        # and -Inf samples of its window.
        self._held: List[np.ndarray] = []
        self._first = 0
        self._received = 0
        self._emitted = 0
        self._carries: List[np.ndarray] = []

    def push(self, x: ArrayLike) -> NDArray:
        """Take the next block ``x`` (a scalar or 1-D) and return the outputs
        now complete."""
        self._blocks.check_open()
        block = self._blocks.block(x)
        if block.shape[0] == 0:
            return self._outputs([], False)
        return self._outputs(block.parts, False)

    def finish(self) -> NDArray:
        """End the stream and return the outputs still held back."""
        self._blocks.check_open()
        outputs = self._outputs([], True)
        self._blocks.ended = True
        return outputs

    def _outputs(self, new: List[np.ndarray], at_end: bool) -> np.ndarray:
        if new:
            self._received += new[0].shape[0]
        self._held = _join(self._held, new)
        if not self._carries:
            self._carries = [np.zeros(4) for _ in self._held]
        last = self._received if at_end else self._received - max(0, self._ahead)
        if not self._held or last <= self._emitted:
            return self._blocks.empty()
        parts = []
        for part, carry in zip(self._held, self._carries):
            out = np.empty(last - self._emitted)
            _kernels.runsum_continue(out, part, self._first, self._received, self._width,
                                     self._ahead, self._emitted, last, carry)
            parts.append(out)
        self._emitted = last
        # Later outputs read from the sample leaving at output emitted on.
        keep_from = min(self._received,
                        max(self._first, self._emitted + self._ahead - self._width))
        self._held = [part[keep_from - self._first:] for part in self._held]
        self._first = keep_from
        return assemble(parts, self._blocks.single)
