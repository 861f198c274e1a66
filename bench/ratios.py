#!/usr/bin/env python3
"""Reads kernel_bench's JSON output and prints the ratios the targets name,
from the medians of one run, and the tables of cost per term or output.

    bench/ratios.py kernel_bench.json
"""
import json
import sys

PATHS = {"0": "plain", "1": "registers", "2": "sse2", "3": "avx2", "-1": "public entry"}
RUNS = {"0": "random selectors", "1": "runs of 64 to 256"}


def load(path):
    """Per benchmark name (without the aggregate suffix): its median, or its
    only run when there were no repetitions."""
    with open(path) as f:
        data = json.load(f)
    medians, singles = {}, {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        if b.get("aggregate_name") == "median":
            medians[name] = b
        elif b.get("run_type", "iteration") == "iteration":
            singles.setdefault(name, b)
    return {**singles, **medians}


def cost(b):
    """Seconds per term or per output."""
    return b.get("per_term", b.get("per_output"))


def check(label, value, ok, target, judged=True):
    """One ratio; the targets are for the public entry, the other paths are
    shown beside it."""
    verdict = ("met" if ok else "NOT MET") if judged else ""
    print(f"  {label:<58} {value:7.2f}   {target:<10} {verdict}")


def main(path):
    r = load(path)

    def c(name):
        return cost(r[name]) if name in r else None

    print("Ratios within this run (medians):")
    for runs, target in (("0", 3.0), ("1", 10.0)):
        plain = c(f"BM_vfir/path:0/runs:{runs}")
        if plain is None:
            continue
        for p in ("1", "2", "3", "-1"):
            fast = c(f"BM_vfir/path:{p}/runs:{runs}")
            if fast is None:
                continue
            label = f"vfir {RUNS[runs]}: plain / {PATHS[p]}"
            check(label, plain / fast, plain / fast >= target, f">= {target:g}", p == "-1")
    floor = c("BM_rsumFloor")
    for w in ("3", "10000"):
        for p in ("0", "1", "-1"):
            t = c(f"BM_rsum/path:{p}/width:{w}")
            if t is not None and floor:
                ok = t / floor <= 1.15
                check(f"rsum Width {w}: {PATHS[p]} / latency floor", t / floor, ok, "<= 1.15",
                      p == "-1")
    narrow, wide = c("BM_rsum/path:-1/width:3"), c("BM_rsum/path:-1/width:10000")
    if narrow and wide:
        ratio = max(narrow, wide) / min(narrow, wide)
        check("rsum public entry: Width 10000 against Width 3", ratio, ratio <= 1.10, "<= 1.10")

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
