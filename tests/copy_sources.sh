#!/usr/bin/env bash
# Copies the sources as they are in the working tree SRC (committed or not)
# into DEST, without build trees, deliverables or anything else the checkout
# ignores; a tree that is not a git checkout is copied less its build trees
# and deliverables' folder.
#   copy_sources.sh SRC DEST
set -euo pipefail
src=$1 dest=$2
mkdir -p "$dest"
if git -C "$src" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard \
     | while IFS= read -r -d '' f; do [ ! -e "$f" ] || printf '%s\0' "$f"; done \
     | tar -c --null -T - -f -) | tar -x -C "$dest"
else
  tar -c -C "$src" --exclude=./build --exclude='./build-*' --exclude=./build_mex --exclude=./dist \
    -f - . | tar -x -C "$dest"
fi
