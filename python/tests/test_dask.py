"""vfir_rsum.dask on a distributed.LocalCluster of two worker processes on
the loopback address: the results have one call's bits for chunks that do
not divide the signal, a NaN and a huge sample in it, shifts and aheads
beyond a chunk, and runsum's restart positions inside chunks."""

import math

import numpy as np
import pytest

import references as ref
import vfir_rsum

da = pytest.importorskip("dask.array")
distributed = pytest.importorskip("distributed")
from vfir_rsum import dask as vd  # noqa: E402

N = 2**17 + 1234


@pytest.fixture(scope="module")
def client(tmp_path_factory):
    folder = tmp_path_factory.mktemp("dask")
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       host="127.0.0.1", dashboard_address=None,
                                       local_directory=str(folder))
    with distributed.Client(cluster) as connected:
        yield connected
    cluster.close()


@pytest.fixture(scope="module")
def signal():
    rng = np.random.default_rng(1)
    x = rng.standard_normal(N)
    x[[100, 65530, 70000, 131000]] = [math.nan, 1e16, math.inf, -math.inf]
    return x


@pytest.mark.parametrize("chunks", [10007, 65536, 3001])
@pytest.mark.parametrize("width, ahead", [(31, 15), (5, 30000), (20000, -9000), (1, 7),
                                          (40, -12000)])
def test_runsum_on_the_cluster(client, signal, chunks, width, ahead):
    y = vd.runsum(da.from_array(signal, chunks=chunks), width, ahead)
    assert y.chunks == da.from_array(signal, chunks=chunks).chunks
    assert ref.same_bits(client.compute(y).result(), vfir_rsum.runsum(signal, width, ahead))


@pytest.mark.parametrize("chunks", [10007, 3001])
@pytest.mark.parametrize("shift", [0, 3, 12000, -15000, 2**31 - 1])
def test_vfirfilter_on_the_cluster(client, signal, chunks, shift):
    rng = np.random.default_rng(2)
    bank = rng.standard_normal((3, 9)) + 1j * rng.standard_normal((3, 9))
    select = rng.integers(0, 3, N)
    x = da.from_array(signal, chunks=chunks)
    for sel, plain in ((da.from_array(select, chunks=7777), select), (2, 2)):
        y = vd.vfirfilter(bank, sel, x, shift)
        assert ref.same_bits(client.compute(y).result(),
                             vfir_rsum.vfirfilter(bank, plain, signal, shift))


@pytest.mark.parametrize("make", [
    lambda: (da.ones(600, chunks=256), np.ones(600)),                 # a broadcast: stride 0
    lambda: (da.from_array(np.arange(1200.0)[::2], chunks=256), np.arange(1200.0)[::2]),
    lambda: (da.from_array(np.arange(600.0)[::-1], chunks=256), np.arange(600.0)[::-1]),
])
def test_chunks_that_are_not_contiguous(client, make):
    x, plain = make()
    select = np.arange(600) % 2
    for bank, sel, plain_sel, shift in (([[1.0], [2.0]], da.from_array(select, chunks=256), select, 0),
                                        ([1.0, 2, 3], 0, 0, 1)):
        y = client.compute(vd.vfirfilter(bank, sel, x, shift)).result()
        assert ref.same_bits(y, vfir_rsum.vfirfilter(bank, plain_sel, plain, shift))
    assert ref.same_bits(client.compute(vd.runsum(x, 5, 2)).result(), vfir_rsum.runsum(plain, 5, 2))

def test_single_and_empty_signals(client):
    x = np.arange(50, dtype=np.float32)
    y = vd.runsum(da.from_array(x, chunks=7), 4, 2).compute()
    assert ref.same_bits(y, vfir_rsum.runsum(x, 4, 2))
    empty = da.from_array(np.zeros(0), chunks=5)
    assert vd.runsum(empty, 3).compute().shape == (0,)
    assert vd.vfirfilter([1.0, 2], 0, empty).compute().shape == (0,)


@pytest.mark.parametrize("call, exception, message", [
    (lambda: vd.runsum(np.ones(4), 2), TypeError, r"vfir_rsum.dask.runsum: x must be a dask array, not ndarray"),
    (lambda: vd.runsum(da.ones((2, 2), chunks=1), 2), ValueError, r"x must be 1-D"),
    (lambda: vd.runsum(da.ones(4, chunks=2), 0), ValueError, r"width must be a whole number from 1"),
    (lambda: vd.vfirfilter([1.0], da.ones(3, chunks=2, dtype=int), da.ones(4, chunks=2)), ValueError, r"select has shape \(3,\)"),
    (lambda: vd.vfirfilter([1.0], 1, da.ones(4, chunks=2)), ValueError, r"select = 1 is not a row of bank"),
    (lambda: vd.vfirfilter(np.ones((3, 1)), 0, da.ones(4, chunks=2)), ValueError, r"bank is a column of 3 one-tap filters"),
    (lambda: vd.vfirfilter([[1.0], [2.0]], da.from_array(np.array([0, 1, 0, 1, 1, 5]), chunks=4), da.ones(6, chunks=4)).compute(), ValueError, r"select\[5\] = 5 is not a row of bank"),
])
def test_refusals(call, exception, message):
    with pytest.raises(exception, match=message):
        call()
