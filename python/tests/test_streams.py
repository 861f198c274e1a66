"""The streams against one call, bit for bit, under random splits that
include empty and one-sample blocks: shifts and aheads on both sides of 0
and beyond a block, non-finite samples, restart blocks crossed mid-block,
complex and single data; and the states a stream refuses."""

import math

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import references as ref
import vfir_rsum


def blocks(draw, n):
    """Cut points of 0 .. n: runs of empty and one-sample blocks among
    longer ones."""
    cuts, position = [0], 0
    while position < n:
        kind = draw(st.integers(0, 5))
        step = 0 if kind == 0 else 1 if kind == 1 else draw(st.integers(2, max(2, n)))
        position = min(n, position + step)
        cuts.append(position)
    cuts.append(n)
    return cuts


def generator(data):
    return np.random.default_rng(data.draw(st.integers(0, 2**32 - 1)))


def stream_in_blocks(push, finish, cuts, held_back):
    """The outputs of pushing blocks cuts[k] .. cuts[k+1], then finishing;
    each push returns the outputs whose look-ahead (held_back samples) has
    arrived, no sooner."""
    parts = []
    for a, b in zip(cuts, cuts[1:]):
        part = push(a, b)
        assert sum(len(p) for p in parts) + len(part) == max(0, b - max(0, held_back))
        parts.append(part)
    parts.append(finish())
    return np.concatenate(parts)


def signal(rng, n, kind):
    x = rng.standard_normal(n) * 2.0 ** rng.integers(-20, 20, n)
    for value in (math.nan, math.inf, -math.inf):
        x[rng.random(n) < 0.02] = value
    if kind in ("complex", "complex64"):
        x = ref.complex_of(x, rng.standard_normal(n))
    return x.astype({"real": np.float64, "float32": np.float32, "complex": np.complex128,
                     "complex64": np.complex64}[kind])


@settings(max_examples=150)
@given(data=st.data())
def test_vfirstream_equals_one_call(data):
    rng = generator(data)
    n = data.draw(st.integers(0, 90))
    rows, taps = data.draw(st.integers(1, 4)), data.draw(st.integers(1, 9))
    shift = data.draw(st.sampled_from([0, 1, taps - 1, taps + 3, -2, -taps - 4, n + 5, 2**31 - 1,
                                       -2**31]))
    kind = data.draw(st.sampled_from(["real", "float32", "complex"]))
    bank = rng.standard_normal((rows, taps))
    if data.draw(st.booleans()):
        bank = bank + 1j * rng.standard_normal((rows, taps))
    x = signal(rng, n, kind)
    select = rng.integers(0, rows, n)
    expected = vfir_rsum.vfirfilter(bank, select, x, shift)
    stream = vfir_rsum.VfirStream(bank, shift)
    y = stream_in_blocks(lambda a, b: stream.push(x[a:b], select[a:b]), stream.finish,
                         blocks(data.draw, n), shift)
    assert ref.same_bits(y, expected)


@settings(max_examples=150)
@given(data=st.data())
def test_runsumstream_equals_one_call(data):
    rng = generator(data)
    n = data.draw(st.integers(0, 120))
    width = data.draw(st.sampled_from([1, 2, 3, 7, 40, 2**31 - 1]))
    ahead = data.draw(st.sampled_from([a for a in (0, 1, width - 1, width + 2, -1, -width - 3,
                                                   n + 4, 2**31 - 1, -2**31)
                                       if -2**31 <= a < 2**31]))
    kind = data.draw(st.sampled_from(["real", "float32", "complex", "complex64"]))
    x = signal(rng, n, kind)
    expected = vfir_rsum.runsum(x, width, ahead)
    stream = vfir_rsum.RunsumStream(width, ahead)
    y = stream_in_blocks(lambda a, b: stream.push(x[a:b]), stream.finish, blocks(data.draw, n),
                         ahead)
    assert ref.same_bits(y, expected)


@pytest.mark.parametrize("width, ahead", [(5, 2), (31, 15), (20000, 9000), (3, -70000)])
def test_runsumstream_across_restart_blocks(width, ahead):
    rng = np.random.default_rng(width)
    n = 2 * max(2**16, 4 * width) + 1000
    x = signal(rng, n, "real")
    x[65530], x[65540] = 1e16, 1e308
    expected = vfir_rsum.runsum(x, width, ahead)
    stream = vfir_rsum.RunsumStream(width, ahead)
    cuts = np.unique(np.concatenate([[0, 1, 1, 65535, 65536, 65537], rng.integers(0, n, 40),
                                     [n]]))
    y = stream_in_blocks(lambda a, b: stream.push(x[a:b]), stream.finish, list(cuts), ahead)
    assert ref.same_bits(y, expected)


def test_streams_return_their_kind_also_for_empty_blocks():
    stream = vfir_rsum.VfirStream(np.ones((2, 3), np.float32), 1)
    assert stream.push(np.array([]), 0).dtype == np.float32
    assert stream.push([1.0, 2.0], [0, 1]).dtype == np.float32
    assert stream.finish().dtype == np.float32
    stream = vfir_rsum.RunsumStream(3)
    assert stream.push(np.ones(2, np.complex64)).dtype == np.complex64
    assert stream.push([]).dtype == np.complex64
    assert stream.push(np.complex64(3)).shape == (1,)  # a scalar is one sample


@pytest.mark.parametrize("make, push, message", [
    (lambda: vfir_rsum.VfirStream([1.0, 2]), lambda s: s.push(np.ones(2, np.complex128), 0),
     "give every block of a stream the same dtype"),
    (lambda: vfir_rsum.RunsumStream(2), lambda s: s.push(np.ones(2, np.float32)),
     "give every block of a stream the same dtype"),
])
def test_a_stream_refuses_a_block_of_another_kind(make, push, message):
    stream = make()
    stream.push(np.ones(3), 0) if isinstance(stream, vfir_rsum.VfirStream) else stream.push(np.ones(3))
    with pytest.raises(TypeError, match=message):
        push(stream)


def test_an_ended_stream_refuses_everything():
    for stream, push in ((vfir_rsum.VfirStream([1.0]), lambda s: s.push([1.0], 0)),
                         (vfir_rsum.RunsumStream(2), lambda s: s.push([1.0]))):
        stream.finish()
        for call in (push, lambda s: s.finish()):
            with pytest.raises(ValueError, match="the stream has ended: start a new one"):
                call(stream)
