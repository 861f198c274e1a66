"""Threads calling at once, on signals of their own and on one shared
signal, give the bits of the same calls made one after another (the kernels
run without the interpreter lock), and another thread runs while a kernel
call is under way."""

import sys
import threading
import time

import numpy as np
import pytest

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


def long_calls():
    """Calls through each entry of the compiled module (named beside each),
    each long enough to outlast a thread's wake-up many times over."""
    rng = np.random.default_rng(3)
    x = rng.standard_normal(2**21)
    bank = rng.standard_normal((4, 64))
    select = rng.integers(0, 4, x.size)
    out = np.zeros(x.size)
    return {
        "vfir_channels": lambda: vfir_rsum.vfirfilter(bank, select, x),
        "vfir_accumulate": lambda: vfir_rsum.vfir_accumulate(out, x, bank, select, 0),
        "rsum_window_sums": lambda: vfir_rsum.rsum_window_sums(out, x, 31, 0),
        "runsum_channels": lambda: vfir_rsum.runsum(x, 31, 15),
        "runsum_continue": lambda: vfir_rsum.RunsumStream(31, 15).push(x),
    }


@pytest.mark.parametrize("entry", list(long_calls()))
def test_another_thread_runs_while_a_kernel_does(entry, monkeypatch):
    """With the thread switch interval far beyond the test's length, this
    thread gives up the interpreter lock only where it blocks: the watcher
    below, waiting for the lock, can run while the compiled entry is under
    way only if the entry releases the lock around its kernel.  NumPy may
    release it elsewhere in the call, so the state marks the entry itself,
    and the watcher looks again (sleeping, so giving the lock up) until it
    has seen the entry under way; this thread repeats the call until then
    (or gives up after many calls), then joins it."""
    call = long_calls()[entry]
    state = {"now": "before the calls"}
    seen = []
    go, done = threading.Event(), threading.Event()
    compiled = getattr(vfir_rsum._kernels, entry)

    def marked(*args):
        state["now"] = "in the compiled entry"
        try:
            return compiled(*args)
        finally:
            state["now"] = "outside it"

    monkeypatch.setattr(vfir_rsum._kernels, entry, marked)

    def watcher():
        go.wait()
        while not done.is_set():
            if state["now"] == "in the compiled entry":
                seen.append(True)
                return
            time.sleep(0.0002)  # gives up the lock

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        thread = threading.Thread(target=watcher)
        thread.start()
        go.set()
        for _ in range(200):
            call()
            if seen:
                break
        done.set()
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert seen, entry
