#!/usr/bin/env bash
# The Octave package as a user meets it: made from the sources, installed
# with "pkg install" into a fresh package prefix, loaded with "pkg load";
# then a call of each plug-in, its help, the package's own test blocks
# ("pkg test", no failure allowed) and the host test scripts, all against
# the installed files.
#   package_test.sh SOURCE_DIR
set -euo pipefail
src=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

archive=$("$src/scripts/make_octave_package.sh" "$work/out")
version=$(tr -d ' \n' < "$src/packaging/VERSION")
name=k__vfir_rsum-$version
[ "$archive" = "$work/out/$name.tar.gz" ] || { echo "FAIL: made $archive"; exit 1; }

failed=0
tar -tzf "$archive" > listed.txt
for f in DESCRIPTION COPYING INDEX inst/k__vfir.m inst/k__rsum.m src/Makefile; do
  grep -qx "$name/$f" listed.txt || { echo "FAIL: the package lacks $f"; failed=1; }
done
tar -xzf "$archive" "$name/COPYING" "$name/DESCRIPTION"
cmp -s "$src/LICENSE" "$name/COPYING" || { echo "FAIL: COPYING is not LICENSE"; failed=1; }
grep -qx "Version: $version" "$name/DESCRIPTION" || { echo "FAIL: DESCRIPTION lacks the version"; failed=1; }

# Every Octave session below sees only this prefix's packages.
cat > use_prefix.m <<EOM
pkg('prefix', '$work/prefix/share', '$work/prefix/lib');
pkg('local_list', '$work/prefix/octave_packages');
EOM
mkdir -p prefix
octave() { octave-cli --norc --no-history --quiet --path "$work" "$@"; }

octave --eval "use_prefix; pkg('install', '$archive')" > install.txt 2>&1 \
  || { cat install.txt; echo "FAIL: pkg install"; exit 1; }

# A call reaches the compiled plug-in, and help shows its text.
octave --eval "use_prefix; pkg load k__vfir_rsum
  out = zeros(1, 3); k__vfir(out, [1 2 4], [1 10], [1 1 1], 0);
  assert(out, [1 12 24]);
  out = zeros(3, 1); k__rsum(out, [1; 2; 4], 2, 0, 1);
  assert(out, [1; 3; 6]);
  assert(exist('k__vfir'), 3); assert(exist('k__rsum'), 3);
  assert(!isempty(strfind(evalc('help k__vfir'), 'K__VFIR(OUT, SIGNAL, BANK, SELECT, SHIFT)')));
  assert(!isempty(strfind(evalc('help k__rsum'), 'K__RSUM(OUT, SIGNAL, WIDTH, AHEAD, OPTION)')));
  disp('call and help: ok')" || { echo "FAIL: the installed package"; failed=1; }

octave --eval "use_prefix; pkg test k__vfir_rsum" > pkgtest.txt 2>&1 || true
cat pkgtest.txt
grep -Eq '^ +PASS +[1-9][0-9]*$' pkgtest.txt && grep -Eq '^ +FAIL +0$' pkgtest.txt \
  || { echo "FAIL: pkg test k__vfir_rsum"; failed=1; }

for plugin in k__vfir k__rsum wrappers; do
  octave --path "$here" --eval "use_prefix; pkg load k__vfir_rsum; source('$here/test_$plugin.m')" \
    || { echo "FAIL: test_$plugin.m against the installed package"; failed=1; }
done
exit $failed
