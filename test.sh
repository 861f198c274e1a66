#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
#   ./test.sh                  as described
#   BUILD_DIR=dir ./test.sh    build tree elsewhere (default: build/)
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh all
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"
cd "$build"
ctest --output-on-failure --timeout 900 "$@"
