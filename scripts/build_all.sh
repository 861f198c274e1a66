#!/usr/bin/env bash
# Installs what is missing and builds everything into dist/ (build tree:
# $BUILD_DIR, default build/).  The first step of build.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh all
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"
