#!/usr/bin/env bash
# Redraws the README's figure, docs/figure.png, headless in octave-cli with
# the Octave builds of the plug-ins (gnuplot draws it: Debian's gnuplot-nox).
#   scripts/make_figure.sh [OUT.png]     default docs/figure.png
#   DIST=dir          plug-ins from dir/octave (default dist/; built first
#                     when missing there)
#   BENCH_JSON=file   also OUT_cost.png, the kernels' cost per output, from a
#                     result of bench/run.sh (it writes build/bench/kernel_bench.json)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/figure.png}
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
dist=${DIST:-$root/dist}
if [ ! -f "$dist/octave/k__vfir.mex" ] || [ ! -f "$dist/octave/k__rsum.mex" ]; then
  [ -z "${DIST:-}" ] || { echo "make_figure: no Octave builds in $dist/octave" >&2; exit 1; }
  "$root/scripts/build_all.sh"
fi
command -v gnuplot >/dev/null || { echo "make_figure: gnuplot is missing (scripts/setup.sh all)" >&2; exit 1; }
bench=()
[ -z "${BENCH_JSON:-}" ] || bench=("$(cd "$(dirname "$BENCH_JSON")" && pwd)/$(basename "$BENCH_JSON")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cost=${out%.*}_cost.${out##*.}
rm -f "$out" "$cost"
status=0
(cd "$work" && octave-cli --norc --no-history --quiet --path "$dist/octave" \
   "$root/scripts/figure.m" "$out" "${bench[@]}") > "$work/log" 2>&1 || status=$?
grep -v 'ignoring const execution_exception' "$work/log" || true
[ $status = 0 ] && [ -s "$out" ] || { echo "make_figure: $out was not drawn" >&2; exit 1; }
[ ${#bench[@]} = 0 ] || [ -s "$cost" ] || { echo "make_figure: $cost was not drawn" >&2; exit 1; }
