#!/usr/bin/env bash
# The routes a Python user takes, offline, in a copy of the checkout (so
# that nothing is written into the sources): "pip install
# --no-build-isolation ./python" into a folder of the test's own (never the
# system's or the user's site), and "python3 -m build --no-isolation", which
# makes the source distribution and builds the wheel from it alone; each
# result imported and run; and scripts/build_wheel.sh twice on one stage,
# the second time after a module left the sources, which must not reach the
# second wheel although setuptools' build/lib* kept it.
#   python_install_test.sh SOURCE_DIR PYTHON
set -euo pipefail
src=$1 python=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/checkout
mkdir -p "$work/home" "$work/tmp"
"$(dirname "$0")/copy_sources.sh" "$src" "$copy"
export HOME=$work/home TMPDIR=$work/tmp PYTHONDONTWRITEBYTECODE=1 PYTHONNOUSERSITE=1
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1

check() {  # SITE WHAT
  (cd "$work" && PYTHONPATH=$1 "$python" -c '
import numpy as np, vfir_rsum, sys
assert vfir_rsum.__file__.startswith(sys.argv[1]), vfir_rsum.__file__
assert np.array_equal(vfir_rsum.runsum([1.0, 2, 3, 4], 2), [1.0, 3, 5, 7])
assert np.array_equal(vfir_rsum.vfirfilter([1.0, 1], 0, [1.0, 2, 3]), [1.0, 3, 5])
' "$1") || { echo "FAIL: $2"; exit 1; }
  echo "ok: $2"
}

(cd "$copy" && "$python" -m pip install -q --no-build-isolation --no-deps \
   --target "$work/pip-site" ./python) || { echo "FAIL: pip install ./python"; exit 1; }
check "$work/pip-site" "pip install --no-build-isolation ./python"

(cd "$copy/python" && "$python" -m build --no-isolation --outdir "$work/built" . \
   > "$work/build.log" 2>&1) || { cat "$work/build.log"; echo "FAIL: python3 -m build"; exit 1; }
sdist=$(ls "$work/built"/vfir_rsum-*.tar.gz)
tar -tzf "$sdist" > "$work/sdist.txt"
grep -q '/kernels/vfir.cpp$' "$work/sdist.txt" || { echo "FAIL: the sdist lacks the kernels"; exit 1; }
grep -q '/build_description.mk$' "$work/sdist.txt" \
  || { echo "FAIL: the sdist lacks the build description"; exit 1; }
mkdir "$work/wheel-site"
"$python" -m zipfile -e "$work/built"/vfir_rsum-*.whl "$work/wheel-site"
check "$work/wheel-site" "python3 -m build --no-isolation (the wheel built from the sdist)"

wheel_files() {  # the names in the wheel build_wheel.sh makes
  wheel=$(SOURCE_DATE_EPOCH=315532800 "$copy/scripts/build_wheel.sh" "$python" "$work/stage" \
    "$work/dist" "$work/site" | tail -1)
  "$python" -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' \
    "$wheel"
}
echo '"""A module that leaves the sources."""' > "$copy/python/vfir_rsum/_leaving.py"
wheel_files | grep -qx 'vfir_rsum/_leaving.py' || { echo "FAIL: the first wheel lacks _leaving.py"; exit 1; }
rm "$copy/python/vfir_rsum/_leaving.py"
names=$(wheel_files)
if grep -qx 'vfir_rsum/_leaving.py' <<< "$names"; then
  echo "FAIL: build_wheel.sh packed a module that left the sources"
  exit 1
fi
grep -qx 'vfir_rsum/_functions.py' <<< "$names" || { echo "FAIL: the second wheel lacks _functions.py"; exit 1; }
grep -Eqx 'vfir_rsum/_kernels\..*\.so' <<< "$names" || { echo "FAIL: the second wheel lacks the module"; exit 1; }
echo "ok: scripts/build_wheel.sh again after a module left the sources"
