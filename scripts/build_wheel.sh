#!/usr/bin/env bash
# Builds the Python package's wheel into DIST, from a copy of the sources laid
# out as its source distribution (python/ with the kernels, the build
# description, the licence and the version beside it) in STAGE, so that the
# build writes nothing into the checkout; then unpacks it into SITE, the
# folder the tests put on PYTHONPATH.
#   scripts/build_wheel.sh PYTHON STAGE DIST SITE
# The wheel's entries carry SOURCE_DATE_EPOCH, else the time of the last
# commit, so two builds of one commit give the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
python=$1 stage=$2 dist=$3 site=$4

stamp=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
[ -n "$stamp" ] || { echo "build_wheel: set SOURCE_DATE_EPOCH (no git history here)" >&2; exit 1; }
export SOURCE_DATE_EPOCH=$stamp

rm -rf "$stage/src" "$stage/vfir_rsum" "$stage/tests" "$stage/kernels" "$stage/packaging"
# setuptools packs what its build/lib* holds, and keeps there what earlier
# builds copied: of that, only the compiled module stays (rebuilt when a
# source is newer than it), so that a file gone from the sources is gone
# from the wheel.
for lib in "$stage"/build/lib*; do
  [ ! -d "$lib" ] || find "$lib" -mindepth 1 ! -type d ! -name '_kernels.*.so' -delete
  [ ! -d "$lib" ] || find "$lib" -mindepth 1 -type d -empty -delete
done
mkdir -p "$stage/packaging" "$dist"
# With their times (-p), so that setuptools rebuilds the module only when a
# source is newer than it.
(cd "$root/python" && cp -Rp pyproject.toml setup.py build_description.py MANIFEST.in README.md src vfir_rsum tests "$stage/")
cp -Rp "$root/kernels" "$stage/"
cp -p "$root/build_description.mk" "$root/LICENSE" "$stage/"
cp -p "$root/packaging/VERSION" "$stage/packaging/"
find "$stage" -name __pycache__ -prune -exec rm -rf {} +
# The wheel records each file's mode: the same modes whatever the
# checkout's or the builder's umask.
chmod -R u=rwX,go=rX "$stage"
umask 022

version=$(tr -d ' \n' < "$root/packaging/VERSION")
rm -f "$dist"/vfir_rsum-"$version"-*.whl
(cd "$stage" && "$python" -m build --wheel --no-isolation --outdir "$dist" . > "$stage/build.log" 2>&1) \
  || { cat "$stage/build.log"; exit 1; }
if grep -Eq "\.(c|cpp|h|hpp):[0-9]+:[0-9]+: warning:" "$stage/build.log"; then
  grep -E -B2 -A4 ": warning:" "$stage/build.log"
  echo "build_wheel: the compiler warned" >&2
  exit 1
fi
wheel=$(ls "$dist"/vfir_rsum-"$version"-*.whl)
rm -rf "$site"
"$python" -m zipfile -e "$wheel" "$site"
echo "$wheel"
