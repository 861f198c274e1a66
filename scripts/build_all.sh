#!/usr/bin/env bash
# Installs what is missing and builds everything into dist/ (build tree:
# $BUILD_DIR, default build/).  The first step of build.sh and test.sh.
#   scripts/build_all.sh [all|linux]   (default: $SETUP, else all)
# linux: only the Linux and Octave plug-ins, from "scripts/setup.sh linux":
# no Windows or macOS cross builds and no benchmarks (their packages are not
# there); the build tree keeps those options until they are set again.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-${SETUP:-all}}
case "$what" in
  all) options=() ;;
  linux) options=(-DPLUGINS_BUILD_WIN32=OFF -DPLUGINS_BUILD_WIN64=OFF -DPLUGINS_BUILD_MACOS=OFF
                 -DPLUGINS_BUILD_BENCHMARKS=OFF) ;;
  *) echo "usage: $0 [all|linux]" >&2; exit 2 ;;
esac
scripts/setup.sh "$what"
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}"
cmake --build "$build"
