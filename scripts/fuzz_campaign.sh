#!/usr/bin/env bash
# A recorded fuzz campaign: each gateway's libFuzzer target (tests/fuzz/) for
# at least EXECUTIONS calls, in WORKERS parallel processes sharing one
# corpus, then the corpus replayed once for the coverage it reached.  Appends
# what ran to tests/fuzz/CAMPAIGNS.md: date, commit, executions, coverage
# and findings.
#   scripts/fuzz_campaign.sh [PLUG-IN...]     default: k__vfir k__rsum
# Environment: EXECUTIONS (default 1000000 per plug-in), WORKERS (default 4;
# the plug-ins run one after the other), BUILD_DIR (default build; the
# fuzzers are built in BUILD_DIR/fuzz-campaign, the corpora and findings
# kept in BUILD_DIR/fuzz-campaign/work/<plug-in>/).
# Exits non-zero when a campaign found something (the record says what).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
plugins=("$@")
[ ${#plugins[@]} -gt 0 ] || plugins=(k__vfir k__rsum)
executions=${EXECUTIONS:-1000000}
workers=${WORKERS:-4}
build=$(mkdir -p "${BUILD_DIR:-build}" && cd "${BUILD_DIR:-build}" && pwd)/fuzz-campaign
record=$root/tests/fuzz/CAMPAIGNS.md
clangxx=$(command -v clang++ || command -v clang++-14) \
  || { echo "clang++ not found (scripts/setup.sh all installs it)" >&2; exit 1; }
for tool in llvm-profdata llvm-cov; do
  command -v $tool > /dev/null || { echo "$tool not found (Debian package llvm)" >&2; exit 1; }
done

# The same targets as the ctest campaigns, and each again with coverage.
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER="$clangxx" -DPLUGINS_SOURCE_DIR="$root" -DFUZZ_COVERAGE=ON > /dev/null
cmake --build "$build" -j "$workers" > /dev/null

commit=$(git rev-parse --short=12 HEAD 2>/dev/null || echo unknown)
if [ -n "$(git status --porcelain -- plugins kernels standin tests/fuzz tests/reference_model.hpp \
           2>/dev/null | grep -v 'tests/fuzz/CAMPAIGNS.md')" ]; then
  commit="$commit, with uncommitted changes"
fi
started=$(date -u '+%Y-%m-%d %H:%M UTC')
per_worker=$(( (executions + workers - 1) / workers ))
base_seed=$(date +%s)

# The sources whose coverage is reported for each plug-in: its gateway and
# its kernel with every path, and the headers they include.
sources_of() {
  local kernel=${1#k__} own header
  own=(plugins/$1.cpp kernels/$kernel*.?pp)
  [ ! -f "kernels/platform/x86_64/${kernel}_fast.cpp" ] || own+=("kernels/platform/x86_64/${kernel}_fast.cpp")
  printf '%s\n' "${own[@]}"
  for header in plugins/*.hpp kernels/*.hpp kernels/platform/*.hpp kernels/platform/x86_64/*.hpp; do
    case " ${own[*]} " in *" $header "*) continue ;; esac
    ! grep -q "#include \"\(\.\./\)*$(basename "$header")\"" "${own[@]}" || echo "$header"
  done
}

status=0
entry=$(mktemp)
trap 'rm -f "$entry"' EXIT
{
  echo
  echo "## $started, commit $commit"
  echo
  echo "\`scripts/fuzz_campaign.sh\`: $workers workers per plug-in, $per_worker calls each, seeds from $base_seed."
  echo
  echo "| Plug-in | Executions | Wall time | Corpus | Edges (libFuzzer) | Lines | Branches | Findings |"
  echo "|---|---|---|---|---|---|---|---|"
} > "$entry"
details=""

for plugin in "${plugins[@]}"; do
  fuzzer=$build/fuzz_$plugin cover=$build/cover_$plugin
  [ -x "$fuzzer" ] || { echo "no fuzz target for $plugin" >&2; exit 1; }
  work=$build/work/$plugin
  rm -rf "$work"
  mkdir -p "$work/corpus"
  echo "$plugin: $workers workers, $per_worker calls each (logs in $work)"
  start=$(date +%s)
  pids=()
  for ((w = 0; w < workers; w++)); do
    # Each worker reloads the shared corpus, so it takes up what the others found.
    "$fuzzer" "$work/corpus" "tests/fuzz/corpus/$plugin" -runs="$per_worker" \
      -seed=$((base_seed + w)) -reload=1 -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
      -artifact_prefix="$work/" -print_final_stats=1 > "$work/worker-$w.log" 2>&1 &
    pids+=($!)
  done
  failed_workers=0
  for pid in "${pids[@]}"; do wait "$pid" || failed_workers=$((failed_workers + 1)); done
  seconds=$(( $(date +%s) - start ))

  done_runs=$(cat "$work"/worker-*.log | sed -n 's/^stat::number_of_executed_units: //p' \
              | awk '{ s += $1 } END { print s + 0 }')
  findings=$(cd "$work" && ls -d crash-* leak-* timeout-* oom-* 2>/dev/null | tr '\n' ' ' || true)
  if [ -n "$findings" ] || [ $failed_workers != 0 ]; then
    status=1
    findings="$failed_workers workers stopped: ${findings:-no artifact}"
  else
    findings=none
  fi

  # The whole corpus replayed once: libFuzzer's edge count over everything
  # linked into the target, and the lines and branches of the plug-in's own
  # sources in the coverage build.
  "$fuzzer" -runs=0 -max_len=4096 "$work/corpus" "tests/fuzz/corpus/$plugin" > "$work/replay.log" 2>&1
  edges=$(sed -n 's/.*INITED cov: \([0-9]*\) ft: .*/\1/p' "$work/replay.log" | tail -1)
  total_edges=$(sed -n 's/.*Loaded 1 modules *(\([0-9]*\) inline 8-bit counters).*/\1/p' \
                "$work/replay.log" | head -1)
  corpus_size=$(ls "$work/corpus" | wc -l)
  LLVM_PROFILE_FILE="$work/cover.profraw" "$cover" -runs=0 -max_len=4096 "$work/corpus" \
    "tests/fuzz/corpus/$plugin" > "$work/cover.log" 2>&1
  llvm-profdata merge -sparse "$work/cover.profraw" -o "$work/cover.profdata"
  mapfile -t sources < <(sources_of "$plugin")
  llvm-cov report "$cover" -instr-profile="$work/cover.profdata" -show-region-summary=false \
    "${sources[@]}" > "$work/coverage.txt"
  # TOTAL: functions, missed, %, lines, missed, %, branches, missed, %
  read -r lines branches < <(awk '$1 == "TOTAL" { print $7, $10 }' "$work/coverage.txt")

  echo "| \`$plugin\` | $done_runs | ${seconds} s | $corpus_size inputs | $edges of $total_edges | $lines | $branches | $findings |" >> "$entry"
  details+=$'\n'"\`$plugin\`, the replayed corpus by source file (\`llvm-cov report\`):"$'\n\n```\n'
  details+=$(sed "s|$root/||" "$work/coverage.txt" \
             | awk 'NR == 1 { width = length($0) } /^-+$/ { $0 = substr($0, 1, width) } 1')$'\n```\n'
  echo "$plugin: $done_runs calls in $seconds s, $edges of $total_edges edges, lines $lines, findings: $findings"
done

[ -f "$record" ] || cat > "$record" <<'EOF'
# Recorded fuzz campaigns

Each entry is one run of `scripts/fuzz_campaign.sh` (docs/testing.md, "Hardening"):
every gateway's libFuzzer target from `tests/fuzz/`, started from the
committed seeds, with the executions summed over the parallel workers.
Coverage is that of the corpus the campaign left, replayed once: the edges
libFuzzer counts over everything linked into the target (gateway, kernels,
stand-in host and the test's own model), and the lines and branches of the
plug-in's gateway and kernel sources in a build with coverage mapping.
Findings are the inputs saved as `crash-*`, `leak-*`, `timeout-*` or `oom-*`.
EOF
{ cat "$entry"; printf '%s' "$details"; } >> "$record"
echo "recorded in $record"
exit $status
