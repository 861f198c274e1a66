#!/usr/bin/env bash
# Sets up, builds every deliverable into dist/ and shows both plug-ins at
# work in Octave.
#   ./build.sh            as described
#   BUILD_DIR=dir ./build.sh   build tree elsewhere (default: build/)
#   SETUP=linux ./build.sh     only the Linux and Octave plug-ins (scripts/build_all.sh)
set -euo pipefail
cd "$(dirname "$0")"
scripts/build_all.sh
echo
echo "Deliverables in dist/:"
for f in dist/*.mexa64 dist/*.mexw64 dist/*.dll dist/*.m dist/octave/*; do
  [ -e "$f" ] && echo "  $f"
done
echo
echo "Demonstration in Octave (dist/octave):"
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
cd "$demo"
octave-cli --norc --no-history --quiet --path "$OLDPWD/dist/octave" \
  "$OLDPWD/scripts/demo.m" 2>&1 | grep -v 'ignoring const execution_exception'
