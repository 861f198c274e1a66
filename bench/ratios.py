#!/usr/bin/env python3
"""Reads kernel_bench's JSON output and prints the ratios the targets name,
from the fastest repetition of each benchmark in one run, and the tables of
cost per term or output.

    bench/ratios.py kernel_bench.json
"""
import json
import sys

# A path is its place in the platform's table, whose names kernel_bench
# writes into the context ("vfir_paths"); these are the x86-64 table's, for
# a file written before it did.
X86_64_PATHS = "plain,registers,sse2,avx2Loads,avx2"
PATHS = {}
RSUM_PATHS = {}  # the same for k__rsum's table ("rsum_paths")
RUNS = {"0": "random selectors", "1": "runs of 64 to 256"}
FAST = ()  # the kernel's paths other than plain, then the public entry


def name_paths(context):
    """Fills PATHS, RSUM_PATHS and FAST from the tables the benchmark ran."""
    global FAST

    def numbered(paths, default):
        """The benchmark's path numbers (places in the table, -1 the public
        entry) to the names of the table it recorded under `paths`."""
        names = context.get(paths, default).split(",")
        return names, {**{str(k): name for k, name in enumerate(names)}, "-1": "public entry"}

    names, table = numbered("vfir_paths", X86_64_PATHS)
    PATHS.clear()
    PATHS.update(table, **{"-2": "textbook"})
    RSUM_PATHS.clear()
    RSUM_PATHS.update(numbered("rsum_paths", "plain,registers")[1])
    FAST = tuple(str(k) for k in range(1, len(names))) + ("-1",)


def number(name):
    """The benchmark's number for the path of that name ("" where none)."""
    return next((k for k, v in PATHS.items() if v == name), "")

def load(path):
    """Per benchmark name (without the aggregate suffix): its fastest
    repetition.  The loops measured do the same work every time, so load on
    the machine only ever adds to a repetition's time: the fastest is the
    truest, and the repetitions of all benchmarks are interleaved, so each
    had the same chances.  A file written with aggregates only gives its
    medians."""
    with open(path) as f:
        data = json.load(f)
    name_paths(data.get("context", {}))
    fastest, medians = {}, {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        if b.get("aggregate_name") == "median":
            medians[name] = b
        elif b.get("run_type", "iteration") == "iteration":
            if name not in fastest or time_of(b) < time_of(fastest[name]):
                fastest[name] = b
    return {**medians, **fastest}


def time_of(b):
    """What a repetition's speed is judged by: its cost per term or output,
    else its time."""
    return cost(b) if cost(b) is not None else b["real_time"]


def cost(b):
    """Seconds per term or per output."""
    return b.get("per_term", b.get("per_output"))


def check(label, value, ok, target, judged=True):
    """One ratio; the targets are for the public entry, the other paths are
    shown beside it."""
    verdict = ("met" if ok else "NOT MET") if judged else ""
    print(f"  {label:<58} {value:7.2f}   {target:<10} {verdict}")


# The ceilings' loop shapes (bench/ceilings.hpp), by width: those for runs
# on one row, then those for random selectors.
CEILINGS = {"scalar": (("0",), ("1",)), "sse2": (("2",), ("3",)),
            "avx2": (("4",), ("5", "6"))}
# The width of each path's blocks; the public entry runs the widest here.
WIDTH = {"plain": "scalar", "registers": "scalar", "sse2": "sse2", "avx2Loads": "avx2",
         "avx2": "avx2", "public entry": "avx2"}


def ceilings(c):
    """Each path's ratio to the textbook loop and to the ceiling of its width:
    its time over the ceiling's, per term (1.0 is the ceiling itself)."""
    cases = [("1", "8", "BM_vfir/path:{p}/runs:1", 1.3)]
    cases += [("0", a, "BM_vfir/path:{p}/runs:0" if a == "8" else "BM_vfirRows/path:{p}/A:" + a,
               1.5) for a in ("2", "4", "8", "16", "64")]
    if not any(k.startswith("BM_vfirCeiling/") for k in LOADED):
        return
    print("\nvfir against the ceilings of the block loop (bench/ceilings.hpp), K = 32, S = 15:")
    print(f"  {'':<34}{'textbook /':>11}{'path /':>9}   ceiling ns/term")
    print(f"  {'':<34}{'path':>11}{'ceiling':>9}")
    for runs, a, name, goal in cases:
        book = c(name.format(p="-2"))
        print(f"  {RUNS[runs]}, A = {a}:")
        for p in ("0",) + FAST:
            t = c(name.format(p=p))
            width = WIDTH.get(PATHS[p])
            if t is None or width is None:
                continue
            shapes = CEILINGS[width][0 if runs == "1" else 1]
            times = [c(f"BM_vfirCeiling/shape:{s}/runs:{runs}/A:{a}") for s in shapes]
            times = [x for x in times if x is not None]
            ceiling = min(times) if times else None
            over = f"{t / ceiling:9.2f}" if ceiling else f"{'-':>9}"
            books = f"{book / t:11.2f}" if book else f"{'-':>11}"
            verdict = ""
            if p == "-1" and ceiling:
                verdict = f"   {ceiling * 1e9:.3f} ({width}); target <= {goal:g}: " + \
                          ("met" if t / ceiling <= goal else "NOT MET")
            elif ceiling:
                verdict = f"   {ceiling * 1e9:.3f} ({width})"
            print(f"    {PATHS[p]:<32}{books}{over}{verdict}")


LOADED = {}


def main(path):
    r = load(path)
    LOADED.update(r)

    def c(name):
        return cost(r[name]) if name in r else None

    print("Ratios within this run (fastest repetitions); yardsticks: plain = the per-term loop,")
    print("textbook = the textbook loop (-O2, no vectorisation), avx2Loads = the AVX2")
    print("blocks that load each lane's tap, one-row blocks of sixteen")
    print("\nvfir, N = 2^20, K = 32, A = 8, S = 15:")
    # The public entry's goals over the plain loop and the textbook loop.
    goals = {("0", "0"): 3.0, ("0", "-2"): 4.5, ("1", "0"): 10.0, ("1", "-2"): 12.0}
    for runs in ("0", "1"):
        for yardstick in ("0", "-2"):
            target = goals[runs, yardstick]
            base = c(f"BM_vfir/path:{yardstick}/runs:{runs}")
            if base is None:
                continue
            for p in FAST:
                fast = c(f"BM_vfir/path:{p}/runs:{runs}")
                if fast is None:
                    continue
                label = f"{RUNS[runs]}: {PATHS[yardstick]} / {PATHS[p]}"
                judged = p == "-1"
                check(label, base / fast, base / fast >= target, f">= {target:g}" if judged else "",
                      judged)
        loads = c(f"BM_vfir/path:{number('avx2Loads')}/runs:{runs}")
        public = c(f"BM_vfir/path:-1/runs:{runs}")
        if loads and public:
            goal = 1.15 if runs == "0" else 1.3
            check(f"{RUNS[runs]}: avx2Loads / public entry", loads / public,
                  loads / public >= goal, f">= {goal:g}")

    print("\nvfir, random selectors, N = 2^20, K = 32, S = 15, other heights A:")
    for a, goal in (("2", 2.0), ("4", 2.0), ("16", 1.0), ("64", 1.0)):
        loads = c(f"BM_vfirRows/path:{number('avx2Loads')}/A:{a}")
        public = c(f"BM_vfirRows/path:-1/A:{a}")
        book = c(f"BM_vfirRows/path:-2/A:{a}")
        if loads and public:
            check(f"A = {a}: avx2Loads / public entry", loads / public, loads / public >= goal,
                  f">= {goal:g}")
        if book and public:
            check(f"A = {a}: textbook / public entry", book / public, True, "", False)

    ceilings(c)

    print("\nvfir small calls, K = 32, A = 8: public entry / faster of sse2 and avx2 forced")
    small = sorted({int(n.split("N:")[1].split("/")[0]) for n in r if n.startswith("BM_vfirSmall/")})
    for n in small:
        for runs in ("0", "1"):
            public = c(f"BM_vfirSmall/path:-1/N:{n}/runs:{runs}")
            forced = [c(f"BM_vfirSmall/path:{number(p)}/N:{n}/runs:{runs}")
                      for p in ("sse2", "avx2")]
            if public is None or None in forced:
                continue
            ratio = public / min(forced)
            check(f"N = {n}, {RUNS[runs]}", ratio, ratio <= 1.05, "<= 1.05")
    query = r.get("BM_vfirHasAvx2")
    if query:
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[query["time_unit"]]
        print(f"  the AVX2 check (cpuid, xgetbv, cpuid) by itself: {query['real_time'] * scale * 1e9:.0f} ns")

    def per_call(title, prefix, paths):
        """ns per call of each path at each N, as the Octave per-call table's calls."""
        sizes = sorted({int(n.split("N:")[1]) for n in r if n.startswith(prefix)})
        if not sizes:
            return
        print(f"\n{title}")
        names = RSUM_PATHS if "rsum" in prefix else PATHS
        print("  " + f"{'N':>6}" + "".join(f"{names[p]:>14}" for p in paths))
        for n in sizes:
            times = [c(f"{prefix}path:{p}/N:{n}") for p in paths]
            line = "".join(f"{t * (n * 3 if 'vfir' in prefix else n) * 1e9:14.1f}"
                           if t is not None else f"{'-':>14}" for t in times)
            print(f"  {n:>6}{line}")

    per_call("vfir calls of the Octave per-call table, K = 3, A = 2, S = 1, random selectors"
             " (ns per call):", "BM_vfirCall/",
             tuple(number(p) for p in ("plain", "registers", "sse2", "avx2") if number(p)) + ("-1",))
    per_call("rsum calls of the Octave per-call table, Width 3, Ahead 1 (ns per call):",
             "BM_rsumCall/", ("0", "1", "-1"))

    print("\nrsum, N = 2^20:")
    floor = c("BM_rsumFloor")
    for w in ("3", "10000"):
        for p in ("0", "1", "-1"):
            t = c(f"BM_rsum/path:{p}/width:{w}")
            if t is not None and floor:
                ok = t / floor <= 1.05
                check(f"Width {w}: {RSUM_PATHS[p]} / latency floor", t / floor, ok,
                      "<= 1.05" if p == "-1" else "", p == "-1")
    narrow, wide = c("BM_rsum/path:-1/width:3"), c("BM_rsum/path:-1/width:10000")
    if narrow and wide:
        ratio = max(narrow, wide) / min(narrow, wide)
        check("public entry: Width 10000 against Width 3", ratio, ratio <= 1.10, "<= 1.10")

    def table(title, prefix, arg, unit):
        rows = sorted((int(n.split(f"{arg}:")[1].split("/")[0]), n) for n in r
                      if n.startswith(prefix))
        if not rows:
            return
        print(f"\n{title}")
        for value, n in rows:
            extra = "".join(f", {RUNS[v]}" for k, v in (("runs:0", "0"), ("runs:1", "1"))
                            if k in n)
            print(f"  {arg} = {value:<10}{extra:<22} {cost(r[n]) * 1e9:8.3f} ns per {unit}")

    table("vfir, public entry, K = 32, A = 8, S = 15, as N grows:", "BM_vfirScaleN/", "N", "term")
    table("vfir, public entry, N = 2^20, A = 8, S = (K-1)/2, as K grows:", "BM_vfirScaleK/", "K",
          "term")
    table("rsum, public entry, Width 100, as N grows:", "BM_rsumScaleN/", "N", "output")
    table("rsum, public entry, N = 2^20, Ahead (Width-1)/2, as Width grows:",
          "BM_rsumScaleWidth/", "width", "output")


if __name__ == "__main__":
    main(sys.argv[1])
