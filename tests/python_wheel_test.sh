#!/usr/bin/env bash
# scripts/build_wheel.sh twice on one stage, in a copy of the checkout: a
# module that the first wheel holds and that then leaves the sources must
# not reach the second, although setuptools' build/lib* kept it.
#   python_wheel_test.sh SOURCE_DIR PYTHON
set -euo pipefail
src=$1 python=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/checkout
mkdir -p "$work/home" "$work/tmp"
"$(dirname "$0")/copy_sources.sh" "$src" "$copy"
export HOME=$work/home TMPDIR=$work/tmp PYTHONDONTWRITEBYTECODE=1 PYTHONNOUSERSITE=1
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-315532800}

wheel_files() {  # the names in the wheel build_wheel.sh makes
  wheel=$("$copy/scripts/build_wheel.sh" "$python" "$work/stage" "$work/dist" "$work/site" | tail -1)
  "$python" -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' \
    "$wheel"
}

echo '"""A module that leaves the sources."""' > "$copy/python/vfir_rsum/_leaving.py"
wheel_files | grep -qx 'vfir_rsum/_leaving.py' || { echo "FAIL: the first wheel lacks _leaving.py"; exit 1; }
rm "$copy/python/vfir_rsum/_leaving.py"
names=$(wheel_files)
if grep -qx 'vfir_rsum/_leaving.py' <<< "$names"; then
  echo "FAIL: the module that left the sources is still in the wheel"
  exit 1
fi
grep -qx 'vfir_rsum/_functions.py' <<< "$names" || { echo "FAIL: the second wheel lacks _functions.py"; exit 1; }
grep -Eqx 'vfir_rsum/_kernels\..*\.so' <<< "$names" || { echo "FAIL: the second wheel lacks the module"; exit 1; }
echo "ok: a module gone from the sources is gone from the wheel"
