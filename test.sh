#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
#   ./test.sh                  as described
#   BUILD_DIR=dir ./test.sh    build tree elsewhere (default: build/)
#   SETUP=linux ./test.sh      only the Linux and Octave plug-ins and their tests
set -euo pipefail
cd "$(dirname "$0")"
scripts/build_all.sh
cd "${BUILD_DIR:-build}"
ctest --output-on-failure --timeout 900 "$@"
