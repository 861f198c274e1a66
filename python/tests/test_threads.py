"""Threads calling at once, on signals of their own and on one shared
signal, give the bits of the same calls made one after another (the kernels
run without the interpreter lock)."""

import threading

import numpy as np

import references as ref
import vfir_rsum


def calls(rng):
    bank = rng.standard_normal((8, 32))
    x = rng.standard_normal(200_000)
    x[rng.integers(0, x.size, 20)] = np.nan
    select = rng.integers(0, 8, x.size)
    return [
        lambda: vfir_rsum.vfirfilter(bank, select, x, 5),
        lambda: vfir_rsum.vfirfilter(bank[0], 0, x),
        lambda: vfir_rsum.runsum(x, 31, 15),
        lambda: vfir_rsum.runsum(x.reshape(4, -1), 1000, -3, axis=1),
    ]


def run_together(work, repeats):
    results = [[None] * repeats for _ in work]
    start = threading.Barrier(len(work))

    def worker(k):
        start.wait()
        for r in range(repeats):
            results[k][r] = work[k]()

    threads = [threading.Thread(target=worker, args=(k,)) for k in range(len(work))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results


def test_threads_on_signals_of_their_own_and_on_a_shared_one():
    rng = np.random.default_rng(1)
    own = calls(rng)                      # every call on its own signal
    shared = calls(rng) * 2               # two threads on each shared signal
    for work in (own, shared):
        expected = [call() for call in work]
        for k, outputs in enumerate(run_together(work, 5)):
            for y in outputs:
                assert ref.same_bits(y, expected[k]), k


def test_threads_filling_one_output_each_in_place():
    rng = np.random.default_rng(2)
    signal = rng.standard_normal(100_000)
    bank = rng.standard_normal((3, 16))
    select = rng.integers(0, 3, signal.size)
    expected = np.zeros(signal.size)
    vfir_rsum.vfir_accumulate(expected, signal, bank, select, 7)
    outs = [np.zeros(signal.size) for _ in range(6)]
    run_together([lambda o=o: vfir_rsum.vfir_accumulate(o, signal, bank, select, 7)
                  for o in outs], 1)
    for o in outs:
        assert ref.same_bits(o, expected)
