#!/usr/bin/env bash
# The same calls of the built plug-ins timed through the Linux stand-in host
# (the .mexa64 files) and through the 64-bit Windows one under Wine (the
# .mexw64 files), which run the same kernel code: each call's time on
# Windows over its time on Linux, which should lie within 10% for the
# calls whose work dwarfs the host's own call.  The two hosts take turns,
# PASSES times each, and each call's time is the median over the passes of
# each host's median over its rounds.
#   bench/wine_bench.sh                 as described
#   BUILD_DIR=dir bench/wine_bench.sh   build tree elsewhere (default: build/)
#   PASSES=n ROUNDS=m bench/wine_bench.sh   (defaults 5 and 11; fewer than four
#                                       passes let a burst of load tip the ratios)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLUGINS_BUILD_BENCHMARKS=ON \
  -DPLUGINS_BUILD_WIN64=ON >/dev/null
cmake --build "$build" --target plugin_calls win64_plugins
dist=$(sed -n 's/^PLUGINS_DIST_DIR:PATH=//p' "$build/CMakeCache.txt")
wine=$(command -v wine || command -v wine-stable)
build=$(cd "$build" && pwd)
dist=$(cd "$dist" && pwd)  # Wine sees it as Z:\ and the same path
export WINEDEBUG=-all WINEARCH=win64 WINEPREFIX="$build/wineprefix64" WINEDLLOVERRIDES=mscoree,mshtml=d
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export TMPDIR="$out"  # Wine's server socket folder goes there, not into /tmp
for pass in $(seq "${PASSES:-5}"); do
  "$build/bench/plugin_calls" "$dist" .mexa64 "${ROUNDS:-11}" >"$out/linux.$pass"
  (cd "$build/win64" && "$wine" ./plugin_calls.exe "Z:${dist//\//\\}" .mexw64 \
    "${ROUNDS:-11}") | tr -d '\r' >"$out/windows.$pass"
done
echo "== The same calls through both hosts ($(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg))"
python3 - "$out" <<'PY'
import glob, statistics, sys
def medians(host):
    runs = {}
    for f in sorted(glob.glob(f"{sys.argv[1]}/{host}.*")):
        for line in open(f):
            name, ns = line.rstrip("\n").split("\t")
            runs.setdefault(name, []).append(float(ns))
    return {k: statistics.median(v) for k, v in runs.items()}
linux, windows = medians("linux"), medians("windows")
print(f"  {'call':<36}{'Linux us':>11}{'Windows us':>12}{'Win / Linux':>13}")
for name, t in linux.items():
    w = windows.get(name)
    if w is None:
        continue
    big = t > 100e3  # calls of more than 0.1 ms, where the kernel's work dominates
    verdict = ("within 10%" if abs(w / t - 1) <= 0.10 else "NOT within 10%") if big else "(host call)"
    print(f"  {name:<36}{t / 1e3:11.2f}{w / 1e3:12.2f}{w / t:13.3f}   {verdict}")
PY
rm -r "$out"
