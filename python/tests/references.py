"""Plain reference loops of the definitions, one output at a time in Python
floats (IEEE double, each operation rounded), and the comparison by bits."""

import math

import numpy as np

B_MIN = 2**16


def same_bits(actual, expected) -> bool:
    """Same dtype, shape and bits, every NaN taken as NaN whatever its bits
    (complex: each part on its own)."""
    actual, expected = np.asarray(actual), np.asarray(expected)
    if actual.dtype != expected.dtype or actual.shape != expected.shape:
        return False
    if actual.dtype.kind == "c":
        return same_bits(actual.real, expected.real) and same_bits(actual.imag, expected.imag)
    nan_a, nan_e = np.isnan(actual), np.isnan(expected)
    if not np.array_equal(nan_a, nan_e):
        return False
    unsigned = np.uint64 if actual.dtype.itemsize == 8 else np.uint32
    return np.array_equal(actual[~nan_a].view(unsigned), expected[~nan_e].view(unsigned))


def complex_of(real, imaginary):
    """A complex array from its parts, bits and all (-0 included)."""
    y = np.empty(len(real), complex)
    y.real, y.imag = real, imaginary
    return y


def vfir_channel(bank, select, x, shift):
    """One real channel: output i adds x[j] * bank[select[i]][i+shift-j]
    for j from max(0, i+shift-K+1) to min(n-1, i+shift), from +0."""
    n, taps = len(x), len(bank[0])
    y = []
    for i in range(n):
        total = 0.0
        for j in range(max(0, i + shift - taps + 1), min(n - 1, i + shift) + 1):
            total = total + x[j] * bank[select[i]][i + shift - j]
        y.append(total)
    return y


def vfirfilter(bank, select, x, shift=0):
    """A 1-D x (complex and single by the layer's rules), 2-D bank, select
    a scalar or one per sample."""
    bank, x = np.asarray(bank), np.asarray(x)
    n = len(x)
    select = [int(select)] * n if np.ndim(select) == 0 else [int(s) for s in select]
    bank = bank.reshape(1, -1) if bank.ndim == 1 else bank

    def F(b, s):
        return vfir_channel([[float(t) for t in row] for row in b], select,
                            [float(v) for v in s], shift)

    single = bank.dtype in (np.float32, np.complex64) or x.dtype in (np.float32, np.complex64)
    if np.iscomplexobj(bank) and np.iscomplexobj(x):
        rr, ii = F(bank.real, x.real), F(bank.imag, x.imag)
        ri, ir = F(bank.real, x.imag), F(bank.imag, x.real)
        y = complex_of([a - b for a, b in zip(rr, ii)], [a + b for a, b in zip(ri, ir)])
    elif np.iscomplexobj(bank):
        y = complex_of(F(bank.real, x), F(bank.imag, x))
    elif np.iscomplexobj(x):
        y = complex_of(F(bank, x.real), F(bank, x.imag))
    else:
        y = np.array(F(bank, x), dtype=float)
    if single:
        y = y.astype(np.complex64 if y.dtype.kind == "c" else np.float32)
    return y


def runsum_channel(x, width, ahead):
    """The layer's running sum of one real channel, as defined: width 1
    gives the samples; else restart blocks of max(2^16, 4*width) outputs,
    each starting with its window summed from +0 and continuing by adding
    the entering and subtracting the leaving sample, on the samples with
    NaN and infinities as +0; the non-finite samples of each window decide
    its output, and an empty window is +0."""
    n = len(x)
    if width == 1:
        return [x[i + ahead] if 0 <= i + ahead < n else 0.0 for i in range(n)]
    z = [v if math.isfinite(v) else 0.0 for v in x]
    block = max(B_MIN, 4 * width)
    # Counts of NaN, +Inf and -Inf samples before each index.
    counts = {kind: [0] for kind in ("nan", "+inf", "-inf")}
    for v in x:
        for kind, hit in (("nan", math.isnan(v)), ("+inf", v == math.inf),
                          ("-inf", v == -math.inf)):
            counts[kind].append(counts[kind][-1] + hit)
    y = []
    total = 0.0
    previous = None
    for i in range(n):
        a, b = max(0, i + ahead - width + 1), min(n - 1, i + ahead)
        if i % block == 0:
            total = 0.0
            for j in range(a, b + 1):
                total = total + z[j]
        else:
            pa, pb = previous
            if b > pb and b >= 0:  # a sample of the signal entered
                total = total + z[b]
            if a > pa and pa <= pb:  # a sample of the signal left
                total = total - z[pa]
        previous = (a, b)
        held = {kind: c[b + 1] - c[a] if a <= b else 0 for kind, c in counts.items()}
        nan, positive, negative = held["nan"] > 0, held["+inf"] > 0, held["-inf"] > 0
        if a > b:
            y.append(0.0)
        elif nan or (positive and negative):
            y.append(math.nan)
        elif positive:
            y.append(math.inf)
        elif negative:
            y.append(-math.inf)
        else:
            y.append(total)
    return y


def runsum(x, width, ahead=0):
    x = np.asarray(x)
    parts = [x.real, x.imag] if np.iscomplexobj(x) else [x]
    sums = [np.array(runsum_channel([float(v) for v in p], width, ahead)) for p in parts]
    y = sums[0] if len(sums) == 1 else complex_of(sums[0], sums[1])
    if x.dtype in (np.float32, np.complex64):
        y = y.astype(np.complex64 if len(sums) == 2 else np.float32)
    return y


def rsum_plugin(signal, n, width, ahead):
    """k__rsum: one recursion over the whole call, every sample as it is."""
    out = []
    for i in range(n):
        a, b = max(0, i + ahead - width + 1), min(n - 1, i + ahead)
        if i == 0:
            total = 0.0
            for j in range(a, b + 1):
                total = total + signal[j]
        else:
            pa, pb = previous
            if b > pb and b >= 0:
                total = total + signal[b]
            if a > pa and pa <= pb:
                total = total - signal[pa]
        previous = (a, b)
        out.append(total)
    return out


def vfir_plugin(out, signal, bank2d, select, shift):
    """k__vfir on the arrays themselves, term by term, each read when its
    term is formed (so shared storage behaves as in the plug-in)."""
    n, taps = out.shape[0], bank2d.shape[1]
    if taps == 0:
        return
    for i in range(n):
        for j in range(max(0, i + shift - taps + 1), min(n - 1, i + shift) + 1):
            out[i] = float(out[i]) + float(signal[j]) * float(bank2d[select[i], i + shift - j])
