"""Varying-filter FIR convolution and running window sums for NumPy.

The kernels of the k__vfir and k__rsum plug-ins, with the functions of their
Octave layer and the same bits:

* :func:`vfirfilter` filters with a filter chosen anew for every output
  (selectors count from 0);
* :func:`runsum` gives running window sums, non-finite samples local to
  their windows;
* :class:`VfirStream` and :class:`RunsumStream` do the same on a signal that
  arrives in blocks;
* :func:`vfir_accumulate` and :func:`rsum_window_sums` are the plug-ins
  themselves, in place on float64 arrays.

The kernels run without the interpreter lock, so threads calling at once
run side by side.
"""

from ._functions import rsum_window_sums, runsum, vfir_accumulate, vfirfilter
from ._streams import RunsumStream, VfirStream

__all__ = [
    "vfirfilter",
    "runsum",
    "VfirStream",
    "RunsumStream",
    "vfir_accumulate",
    "rsum_window_sums",
]
