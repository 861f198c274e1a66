#!/usr/bin/env bash
# The same calls of the built plug-ins timed through three hosts, which run
# the same x86-64 kernel code: the Linux stand-in host (the .mexa64 files),
# the 64-bit Windows one under Wine (the .mexw64 files) and the Mach-O test
# loader on Linux (the .mexmaci64 files).  For each call, the Windows and the
# macOS time over the Linux time, which should lie within 10% for the calls
# whose work dwarfs the host's own call.  The hosts take turns, PASSES times
# each, and each call's time is the median over the passes of each host's
# median over its rounds.  A host whose part the build leaves out (the
# PLUGINS_BUILD_WIN64 or PLUGINS_BUILD_MACOS option off, no Wine, not an
# x86-64 machine) is skipped with a line saying why.
#   bench/host_bench.sh                 as described
#   BUILD_DIR=dir bench/host_bench.sh   build tree elsewhere (default: build/)
#   PASSES=n ROUNDS=m bench/host_bench.sh   (defaults 5 and 11; fewer than four
#                                       passes let a burst of load tip the ratios)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLUGINS_BUILD_BENCHMARKS=ON >/dev/null
option() { [ "$(sed -n "s/^$1:BOOL=//p" "$build/CMakeCache.txt")" = ON ]; }

hosts=(linux) targets=(plugin_calls) skipped=()
if ! option PLUGINS_BUILD_WIN64; then
  skipped+=("Windows: skipped, PLUGINS_BUILD_WIN64 is off in $build")
elif ! wine=$(command -v wine || command -v wine-stable); then
  skipped+=("Windows: skipped, no wine on the PATH")
else
  hosts+=(windows) targets+=(win64_plugins)
fi
if ! option PLUGINS_BUILD_MACOS; then
  skipped+=("macOS: skipped, PLUGINS_BUILD_MACOS is off in $build")
elif [ "$(uname -m)" != x86_64 ]; then
  skipped+=("macOS: skipped, the .mexmaci64 code runs natively only on x86-64")
else
  hosts+=(macos) targets+=(plugin_calls_macho)
fi
cmake --build "$build" --target "${targets[@]}"
dist=$(sed -n 's/^PLUGINS_DIST_DIR:PATH=//p' "$build/CMakeCache.txt")
build=$(cd "$build" && pwd)
dist=$(cd "$dist" && pwd)  # Wine sees it as Z:\ and the same path
export WINEDEBUG=-all WINEARCH=win64 WINEPREFIX="$build/wineprefix64" WINEDLLOVERRIDES=mscoree,mshtml=d
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export TMPDIR="$out"  # Wine's server socket folder goes there, not into /tmp
rounds=${ROUNDS:-11}
for pass in $(seq "${PASSES:-5}"); do
  for host in "${hosts[@]}"; do
    case $host in
      linux) "$build/bench/plugin_calls" "$dist" .mexa64 "$rounds" ;;
      windows) (cd "$build/win64" && "$wine" ./plugin_calls.exe "Z:${dist//\//\\}" .mexw64 \
                 "$rounds") | tr -d '\r' ;;
      macos) "$build/bench/plugin_calls_macho" "$dist" .mexmaci64 "$rounds" ;;
    esac >"$out/$host.$pass"
  done
done
echo "== The same calls through each host ($(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg))"
for line in "${skipped[@]}"; do
  echo "  $line"
done
python3 - "$out" "${hosts[@]:1}" <<'PY'
import glob, statistics, sys
def medians(host):
    runs = {}
    for f in sorted(glob.glob(f"{sys.argv[1]}/{host}.*")):
        for line in open(f):
            name, ns = line.rstrip("\n").split("\t")
            runs.setdefault(name, []).append(float(ns))
    return {k: statistics.median(v) for k, v in runs.items()}
linux = medians("linux")
for k, host in enumerate(sys.argv[2:]):
    if k:
        print()
    label, short = {"windows": ("Windows", "Win"), "macos": ("macOS", "Mac")}[host]
    other = medians(host)
    print(f"  {'call':<36}{'Linux us':>11}{label + ' us':>12}{short + ' / Linux':>13}")
    for name, t in linux.items():
        o = other.get(name)
        if o is None:
            continue
        big = t > 100e3  # calls of more than 0.1 ms, where the kernel's work dominates
        verdict = ("within 10%" if abs(o / t - 1) <= 0.10 else "NOT within 10%") if big else "(host call)"
        print(f"  {name:<36}{t / 1e3:11.2f}{o / 1e3:12.2f}{o / t:13.3f}   {verdict}")
PY
