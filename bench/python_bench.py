#!/usr/bin/env python3
"""The Python package beside what a Python user would otherwise run, in one
process: runsum against bottleneck.move_sum, pandas' rolling sum,
scipy.ndimage.uniform_filter1d and numpy.convolve; vfirfilter against
scipy.signal.lfilter (one row, and once per row for 8 random rows) and
numpy.convolve; four threads on four signals against one thread doing them
in turn.  Every benchmark runs REPEATS times, interleaved in a new random
order each round, and the ratios take each one's fastest time (load only
adds to a time).  bottleneck.move_sum's and lfilter's results are also
checked against the package's (the same sums within rounding; the other
libraries add in other orders).

    PYTHONPATH=build/python/site /usr/bin/python3 bench/python_bench.py [--n 22] [--repeats 7] [--json FILE]
"""

import argparse
import json
import random
import threading
import time

import numpy as np

import vfir_rsum


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--n", type=int, default=22, help="log2 of the signal length")
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--json")
    args = parser.parse_args()

    import bottleneck
    import pandas
    import scipy.ndimage
    import scipy.signal

    n = 2**args.n
    rng = np.random.default_rng(1)
    x = rng.standard_normal(n)
    signals = [rng.standard_normal(n) for _ in range(4)]
    b32 = rng.standard_normal(32)
    bank8 = rng.standard_normal((8, 32))
    select8 = rng.integers(0, 8, n)
    series = pandas.Series(x)
    out = np.empty(n)

    def lfilter_rows():
        rows = np.stack([scipy.signal.lfilter(row, 1.0, x) for row in bank8])
        return np.take_along_axis(rows, select8[None, :], 0)[0]

    def in_turn(call):
        return lambda: [call(s) for s in signals]

    def in_threads(call):
        def run():
            results = [None] * len(signals)
            threads = [threading.Thread(target=lambda k=k: results.__setitem__(k, call(signals[k])))
                       for k in range(len(signals))]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            return results
        return run

    filter8 = lambda s: vfir_rsum.vfirfilter(bank8, select8, s)
    sum31 = lambda s: vfir_rsum.runsum(s, 31, 15)
    benchmarks = {
        "runsum(x, 31)": lambda: vfir_rsum.runsum(x, 31),
        "rsum_window_sums(out, x, 31, 0) (kernel, out allocated once)":
            lambda: vfir_rsum.rsum_window_sums(out, x, 31, 0),
        "bottleneck.move_sum(x, 31, min_count=1)": lambda: bottleneck.move_sum(x, 31, min_count=1),
        "pandas.Series.rolling(31, min_periods=1).sum()":
            lambda: series.rolling(31, min_periods=1).sum(),
        "scipy.ndimage.uniform_filter1d(x, 31)": lambda: scipy.ndimage.uniform_filter1d(x, 31),
        "numpy.convolve(x, ones(31))[:n]": lambda: np.convolve(x, np.ones(31))[:n],
        "vfirfilter(b, 0, x), K = 32": lambda: vfir_rsum.vfirfilter(b32, 0, x),
        "scipy.signal.lfilter(b, 1, x), K = 32": lambda: scipy.signal.lfilter(b32, 1.0, x),
        "numpy.convolve(x, b)[:n], K = 32": lambda: np.convolve(x, b32)[:n],
        "vfirfilter(bank, select, x), 8 random rows": lambda: filter8(x),
        "lfilter once per row, 8 rows, then picked": lfilter_rows,
        "vfirfilter, 8 rows, 4 signals in turn": in_turn(filter8),
        "vfirfilter, 8 rows, 4 signals in 4 threads": in_threads(filter8),
        "runsum(x, 31, 15), 4 signals in turn": in_turn(sum31),
        "runsum(x, 31, 15), 4 signals in 4 threads": in_threads(sum31),
    }

    # The others agree within rounding (and within the window's edges).
    assert np.allclose(bottleneck.move_sum(x, 31, min_count=1), vfir_rsum.runsum(x, 31))
    assert np.allclose(scipy.signal.lfilter(b32, 1.0, x), vfir_rsum.vfirfilter(b32, 0, x))
    assert np.allclose(lfilter_rows(), filter8(x))

    times = {name: [] for name in benchmarks}
    order = list(benchmarks)
    for _ in range(args.repeats):
        random.shuffle(order)
        for name in order:
            start = time.perf_counter()
            benchmarks[name]()
            times[name].append(time.perf_counter() - start)
    best = {name: min(t) for name, t in times.items()}

    print(f"N = 2^{args.n}, fastest of {args.repeats} interleaved repetitions")
    for name in benchmarks:
        print(f"  {best[name] * 1e3:9.2f} ms  {best[name] / n * 1e9:6.2f} ns/sample  {name}")

    goals = [
        ("runsum no slower than bottleneck.move_sum at width 31",
         best["bottleneck.move_sum(x, 31, min_count=1)"] / best["runsum(x, 31)"], 1.0),
        ("vfirfilter, one row, at most half of lfilter's time at K = 32",
         best["scipy.signal.lfilter(b, 1, x), K = 32"] / best["vfirfilter(b, 0, x), K = 32"], 2.0),
        ("vfirfilter, 8 random rows, at least 20 times as fast as lfilter once per row",
         best["lfilter once per row, 8 rows, then picked"]
         / best["vfirfilter(bank, select, x), 8 random rows"], 20.0),
        ("4 threads on 4 signals at least twice the speed of one thread in turn (vfirfilter)",
         best["vfirfilter, 8 rows, 4 signals in turn"]
         / best["vfirfilter, 8 rows, 4 signals in 4 threads"], 2.0),
        ("4 threads on 4 signals at least twice the speed of one thread in turn (runsum)",
         best["runsum(x, 31, 15), 4 signals in turn"]
         / best["runsum(x, 31, 15), 4 signals in 4 threads"], 2.0),
    ]
    print("Goals (speed-up: the other's time over ours):")
    for text, ratio, goal in goals:
        print(f"  {'met    ' if ratio >= goal else 'NOT MET'}  {ratio:6.2f}x (goal {goal:g}x)  {text}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"n": n, "repeats": args.repeats, "times": times,
                       "goals": [{"goal": t, "ratio": r, "target": g} for t, r, g in goals]},
                      f, indent=1)


if __name__ == "__main__":
    main()
