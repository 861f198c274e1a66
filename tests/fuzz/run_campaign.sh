#!/usr/bin/env bash
# One bounded fuzz campaign, failing on any finding.
#   run_campaign.sh FUZZER SEEDS WORK SECONDS
# The committed seeds are read, never written: new inputs go to WORK/corpus,
# and a finding is saved as WORK/crash-* (or leak-*, timeout-*, oom-*).
# Replay one with: FUZZER WORK/crash-...
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$work/corpus"
exec "$fuzzer" "$work/corpus" "$seeds" \
  -max_total_time="$seconds" -seed=20261222 -timeout=20 -rss_limit_mb=2048 \
  -max_len=4096 -artifact_prefix="$work/" -print_final_stats=1
