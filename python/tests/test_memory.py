"""No growth of memory over 10^5 calls of each function, on the paths that
return results and on those that refuse (where a buffer held by the
compiled module, or a reference, would otherwise be lost)."""

import numpy as np
import pytest

import vfir_rsum


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


def refused(call):
    def run():
        try:
            call()
        except (ValueError, TypeError):
            return
        raise AssertionError("not refused")
    return run


X = np.arange(64.0)
BANK = np.ones((2, 4))
SELECT = np.zeros(64, int)
OUT = np.zeros(64)
STREAM = vfir_rsum.VfirStream(BANK, 1)
SUMS = vfir_rsum.RunsumStream(3, 1)

CALLS = {
    "vfirfilter": lambda: vfir_rsum.vfirfilter(BANK, SELECT, X + 1j, 1),
    "runsum": lambda: vfir_rsum.runsum(X, 5, 2),
    "runsum with NaN": lambda: vfir_rsum.runsum(np.array([1.0, np.nan, 2.0]), 2),
    "vfir_accumulate": lambda: vfir_rsum.vfir_accumulate(OUT, X, BANK, SELECT, 0),
    "rsum_window_sums": lambda: vfir_rsum.rsum_window_sums(OUT, X, 4, 1),
    "VfirStream.push": lambda: STREAM.push(X[:5], 1),
    "RunsumStream.push": lambda: SUMS.push(X[:5]),
    "refused selector": refused(lambda: vfir_rsum.vfirfilter(BANK, 5, X)),
    "refused by the module": refused(
        lambda: vfir_rsum._kernels.vfir_accumulate(OUT, X, BANK, np.full(64, 9.0), 2, 4, 0)),
    "refused buffer": refused(
        lambda: vfir_rsum._kernels.rsum_window_sums(OUT, X.astype(np.float32), 2, 0)),
}


@pytest.mark.parametrize("name", list(CALLS))
def test_no_growth_over_many_calls(name):
    call = CALLS[name]
    for _ in range(20_000):
        call()
    before = resident_bytes()
    for _ in range(100_000):
        call()
    grown = resident_bytes() - before
    # A leak of even 16 bytes a call would be 1.6 MB.
    assert grown < 1_000_000, f"{name}: {grown} bytes more after 10^5 calls"
