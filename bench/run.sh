#!/usr/bin/env bash
# Builds the kernels' benchmark and the Octave plug-ins (Release) and runs
# the benchmarks: the kernels on every path (Google Benchmark; the ratios
# against the targets follow its table), then the host-level comparison in
# Octave and what the function layer costs over its plug-in calls
# (bench/layer_bench.m).  The plug-ins' calls through the Linux, Windows and macOS hosts
# are bench/host_bench.sh's.
#   bench/run.sh                      as described
#   bench/run.sh --benchmark_filter=BM_rsum    extra options for kernel_bench
#   BUILD_DIR=dir bench/run.sh        build tree elsewhere (default: build/)
#   REPETITIONS=n bench/run.sh        repetitions per benchmark (default 5)
#   CPU=n bench/run.sh                the processor the kernels' benchmark is
#                                     pinned to (default the last this process
#                                     may run on; CPU= pins none)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLUGINS_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target kernel_bench k__vfir_octave k__rsum_octave k__empty_octave wrappers
dist=$(sed -n 's/^PLUGINS_DIST_DIR:PATH=//p' "$build/CMakeCache.txt")
json="$build/bench/kernel_bench.json"

# Pinned to one processor: moved between processors by the scheduler, the
# same loop's repetitions vary far more on this kind of shared machine.
cpu=${CPU-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
pin=()
if [ -n "$cpu" ] && command -v taskset >/dev/null; then
  pin=(taskset -c "$cpu")
fi
echo "== Kernels (Google Benchmark; $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)${pin:+, pinned to processor $cpu})"
# The table shows each benchmark's median over the repetitions; the JSON
# file keeps every repetition, and the ratios take each benchmark's fastest.
# Repetitions interleaved in random order, so that a burst of load on the
# shared machine falls on every benchmark alike.
"${pin[@]}" "$build/bench/kernel_bench" --benchmark_repetitions="${REPETITIONS:-5}" \
  --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json "$@" | grep -vE '_(mean|stddev|cv) '
echo "(every repetition in $json)"
echo
python3 bench/ratios.py "$json"

echo
echo "== Host level (Octave $(octave-cli --version | head -1 | awk '{print $NF}'), plug-ins from $dist/octave)"
empty=$(cd "$build/bench/octave" && pwd)  # the plug-in that does nothing
# The session's working folder, of its own and removed afterwards.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
octave-cli --norc --no-history --quiet --path "$dist/octave" --path "$empty" \
  "$OLDPWD/bench/octave_bench.m"

echo
echo "== Function layer (the wrappers from $dist/octave)"
octave-cli --norc --no-history --quiet --path "$dist/octave" "$OLDPWD/bench/layer_bench.m"
