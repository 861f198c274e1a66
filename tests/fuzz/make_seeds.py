#!/usr/bin/env python3
"""Writes the committed seed corpus of the gateway fuzz targets.

Each seed is one call in the input format that fuzz_call.hpp describes:
calls that run (within the kernels' limits and beyond them, with shared
storage and with vectors long enough for the fast paths' blocks) and one
of each kind of refusal.  Run it again after changing the format:
    tests/fuzz/make_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

ROW, COLUMN, MATRIX, SCALAR, EMPTY, EMPTY_ROWS, NDIM = 9, 5, 6, 3, 0, 1, 7
CLASS = {"double": 0, "single": 11, "int32": 12, "char": 13, "logical": 14, "cell": 15}


def size(n):
    if n <= 12:
        return bytes([n])
    assert (n - 13) % 16 == 0 and n <= 13 + 16 * 55, n
    return bytes([200 + (n - 13) // 16])


def value(v):
    if float(v).is_integer() and -2 <= v <= 9:
        return bytes([int(v) + 2])
    return bytes([224]) + struct.pack("<d", v)


def array(dims, values=(), cls="double", complex_=False, sparse=False):
    """An array of its own; values past those given decode as 1.0 only at
    the end of the input, so every stored value is written out."""
    flags = (0x07 if complex_ else 0) | (0x38 if sparse else 0)
    out = bytes([CLASS[cls], flags])
    if dims == (0, 0):
        out += bytes([EMPTY])
    elif len(dims) > 2:
        out += bytes([NDIM, len(dims) - 3]) + bytes(dims)
    elif dims == (1, 1):
        out += bytes([SCALAR])
    elif dims[0] == 1:
        out += bytes([ROW]) + size(dims[1])
    elif dims[1] == 1:
        out += bytes([COLUMN]) + size(dims[0])
    elif dims[0] == 0:
        out += bytes([EMPTY_ROWS]) + size(dims[1])
    else:
        out += bytes([MATRIX]) + size(dims[0]) + size(dims[1])
    count = 1
    for d in dims:
        count *= d
    if sparse:
        out += size(len(values))
        count = len(values)
    stored = list(values) + [0] * (count * (2 if complex_ else 1) - len(values))
    return out + b"".join(value(v) for v in stored)


HUGE, HUGE_2_31_MINUS_1_ROWS = 8, 10  # shape byte, then an index into hugeShapes


def huge(index):
    """A double array of one of the storage-less huge shapes."""
    return bytes([CLASS["double"], 0, HUGE, index])


def share(earlier):
    return bytes([0, 0xC0, earlier])


def call(args, nlhs=0):
    return bytes([len(args), nlhs + 1]) + b"".join(args)


def row(*values):
    return array((1, len(values)), values)


def column(*values):
    return array((len(values), 1), values)


def scalar(v):
    return array((1, 1), (v,))


def write(plugin, seeds):
    folder = os.path.join(HERE, "corpus", plugin)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


sig = row(1, 2, 4, 8, 16)
taps = row(1, 10, 100)
ones5 = row(1, 1, 1, 1, 1)
zeros5 = row(0, 0, 0, 0, 0)
long_n = 61
ramp = [((7 * i) % 23) - 11.5 for i in range(long_n)]


def long_call(bank, select, shift):
    """A call of 109 outputs into zeros over the ramp twice over, long
    enough for several blocks of every vector path."""
    return call([array((1, 109), [0] * 109), array((1, 109), (ramp * 2)[:109]), bank,
                 array((1, 109), select), scalar(shift)])


write("k__vfir", {
    "causal": call([zeros5, sig, taps, ones5, scalar(0)]),
    "ahead": call([zeros5, sig, taps, ones5, scalar(2)]),
    "two-filters": call([zeros5, sig, array((2, 3), (1, 2, 10, 20, 100, 200)),
                         row(1, 2, 1, 2, 1), scalar(0)]),
    "out-shares-signal": call([sig, share(0), taps, ones5, scalar(0)]),
    "out-shares-select": call([row(1, 1), row(1, 1), row(1, 1), share(0), scalar(1)]),
    "long-runs": call([array((1, long_n), [0] * long_n), array((1, long_n), ramp),
                       array((3, 5), [0.5 * k - 3 for k in range(15)]),
                       array((1, long_n), [1 + (i // 9) % 2 + 0.25 * (i % 2) for i in range(long_n)]),
                       scalar(2)]),
    "long-one-row": call([array((1, 45), [1] * 45), array((1, 45), ramp[:45]), taps,
                          array((1, 45), [1] * 45), scalar(1)]),
    "long-alternating-rows": call([array((1, 93), [0] * 93), array((1, 93), (ramp * 2)[:93]),
                                   array((2, 2), (1, 2, 10, 20)),
                                   array((1, 93), [1 + i % 2 for i in range(93)]),
                                   scalar(-1)]),
    # Banks of two to eight rows pick each lane's tap from a column of Bank
    # (from five rows on in half of a block's vectors, the column's upper
    # half masked to its rows, the others loading each tap); runs meeting
    # within a block blend two rows.
    "long-two-rows": long_call(array((2, 4), [0.5 * k - 2 for k in range(8)]),
                               [1 + (i * 5 // 3) % 2 for i in range(109)], 1),
    "long-three-rows": long_call(array((3, 5), [0.5 * k - 3 for k in range(15)]),
                                 [1 + (i * 7) % 3 for i in range(109)], 2),
    "long-four-rows": long_call(array((4, 3), [0.5 * k - 3 for k in range(12)]),
                                [4 - (i * 3) % 4 for i in range(109)], 0),
    "long-runs-meeting": long_call(array((8, 3), [0.25 * k - 3 for k in range(24)]),
                                   [1 + 7 * ((i // 37) % 2) for i in range(109)], 1),
    "long-six-rows": long_call(array((6, 3), [0.25 * k - 2 for k in range(18)]),
                               [6 - (i * 5) % 6 for i in range(109)], 2),
    "long-eight-rows": long_call(array((8, 3), [0.25 * k - 3 for k in range(24)]),
                                 [1 + (i * 5) % 8 for i in range(109)], 1),
    "negative-shift": call([zeros5, sig, taps, ones5, scalar(-2147483648.0)]),
    "matrix-out": call([array((2, 3), ()), row(1, 2, 4), taps, row(1, 1, 1), scalar(1.9)]),
    "bad-shift": call([zeros5, sig, taps, ones5, scalar(float("nan"))]),
    "bad-selector": call([zeros5, sig, taps, row(1, 1, 0.5, 1, 1), scalar(0)]),
    "complex-bank": call([zeros5, sig, array((1, 3), (1, 10, 100), complex_=True), ones5,
                          scalar(0)]),
    "one-result": call([zeros5, sig, taps, ones5, scalar(0)], nlhs=1),
    "four-arguments": call([zeros5, sig, taps, ones5]),
    "largest-signal": call([row(), huge(HUGE_2_31_MINUS_1_ROWS), taps, row(), scalar(0)]),
})

sig6 = column(1, 2, 4, 8, 16, 32)
out6 = column(0, 0, 0, 0, 0, 0)
write("k__rsum", {
    "centred": call([out6, sig6, scalar(3), scalar(1), scalar(1)]),
    "cumulative": call([out6, sig6, scalar(6), scalar(0), scalar(1.9)]),
    "beyond-limits": call([column(9, 9, 9), column(1, 2, 4), scalar(2147483647.0),
                           scalar(-2147483648.0), scalar(1)]),
    "long": call([array((long_n, 1), [0] * long_n), array((long_n, 1), ramp), scalar(7),
                  scalar(3), scalar(1)]),
    "matrix-out": call([array((3, 2), (9, 9, 9, 9, 9, 9)), sig6, scalar(2), scalar(0),
                        scalar(1)]),
    "same-variable": call([sig6, share(0), scalar(2), scalar(0), scalar(1)]),
    "fast-long": call([out6, sig6, scalar(3), scalar(1), scalar(2.7)]),
    "bogus": call([out6, sig6, scalar(3), scalar(1), scalar(4294967297.0)]),
    "width-zero": call([out6, sig6, scalar(0.9), scalar(0), scalar(1)]),
    "sparse-out": call([array((6, 1), (1, 2), sparse=True), sig6, scalar(1), scalar(0),
                        scalar(1)]),
    "one-result": call([out6, sig6, scalar(3), scalar(1), scalar(1)], nlhs=2),
    "largest-signal": call([array((0, 1)), huge(HUGE_2_31_MINUS_1_ROWS), scalar(1), scalar(0),
                            scalar(1)]),
})
