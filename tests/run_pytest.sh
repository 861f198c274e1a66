#!/usr/bin/env bash
# Runs pytest on the Python package's tests in a temporary folder of its
# own, which it removes: its home, temporary files and pytest's folders are
# there, no cache or bytecode is written anywhere, and the package is the
# one unpacked in SITE.  DIST (the deliverables, dist/octave among them)
# reaches the tests as VFIR_RSUM_DIST.  Exit 77 when tests were skipped and
# none failed (python/tests/conftest.py).
#   run_pytest.sh PYTHON SITE DIST TEST_FILE [PYTEST_OPTION...]
set -euo pipefail
python=$1 site=$2 dist=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/tmp"
cd "$work"
env PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 PYTHONNOUSERSITE=1 HOME="$work/home" \
  TMPDIR="$work/tmp" VFIR_RSUM_DIST="$dist" \
  "$python" -m pytest -p no:cacheprovider --rootdir="$work" --basetemp="$work/pytest" \
  -q -rs "$@"
