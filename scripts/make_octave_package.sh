#!/usr/bin/env bash
# Makes the Octave package k__vfir_rsum-<version>.tar.gz from the sources,
# in Octave's package layout (one folder k__vfir_rsum-<version>/):
#   DESCRIPTION, COPYING (the LICENSE), INDEX   packaging/octave/, LICENSE
#   NEWS, CITATION.cff  as in the sources ("news k__vfir_rsum")
#   post_install.m      moves the help texts beside the compiled plug-ins
#   inst/               the help texts k__vfir.m, k__rsum.m; the package's
#                       help k__vfir_rsum.m (the folder help's text), the
#                       functions k__vfir_rsum_version and
#                       k__vfir_rsum_selftest, and the wrappers (wrappers/,
#                       with their private/ folder)
#   src/                the gateway and kernel sources (every platform), the
#                       Makefile that builds both with mkoctfile as the
#                       build description beside it (build_description.mk)
#                       says, and the test blocks (*-tst) that "pkg test" runs
# Nothing is compiled here: "pkg install" builds the plug-ins for the host.
#
#   scripts/make_octave_package.sh [OUT]    into OUT (default dist/); prints
#                                           the archive's name
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(tr -d ' \n' < "$root/packaging/VERSION")
name=k__vfir_rsum-$version
# One time stamp for every entry, in the past: SOURCE_DATE_EPOCH, else the
# last commit, else now - 2 s.
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
[ -n "$stamp" ] || stamp=$(( $(date +%s) - 2 ))

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
top=$stage/$name
mkdir -p "$top/inst" "$top/src"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u -d "@$stamp" +%F)/" \
  "$root/packaging/octave/DESCRIPTION" > "$top/DESCRIPTION"
cp "$root/LICENSE" "$top/COPYING"
cp "$root/packaging/octave/INDEX" "$root/packaging/octave/post_install.m" "$top/"
cp "$root/NEWS" "$root/CITATION.cff" "$top/"
help_texts=("$root/plugins/k__vfir.m" "$root/plugins/k__rsum.m")
cp "${help_texts[@]}" "$top/inst/"
cp -R "$root/wrappers/." "$top/inst/"
# "help k__vfir_rsum": a comment-only file found as a script, which is what
# the package name should be.  It lists the wrappers first, as the folder
# help does.
listed=()
for wrapper in vfirfilter runsum vfirstream runsumstream; do listed+=("$root/wrappers/$wrapper.m"); done
listed+=("${help_texts[@]}")
cmake -DTEMPLATE="$root/packaging/Contents.m.in" -DVERSION_FILE="$root/packaging/VERSION" \
  "-DHELP_TEXTS=$(IFS=';'; echo "${listed[*]}")" "-DOUTPUTS=$top/inst/k__vfir_rsum.m" \
  -P "$root/cmake/Contents.cmake"
sed "s/@VERSION@/$version/g" "$root/packaging/k__vfir_rsum_version.m.in" \
  > "$top/inst/k__vfir_rsum_version.m"
cp "$root/packaging/k__vfir_rsum_selftest.m" "$top/inst/"
cp "$root/packaging/octave/Makefile" "$root/build_description.mk" "$root/tests/octave/k__vfir-tst" \
  "$root/tests/octave/k__rsum-tst" "$top/src/"
(cd "$root" && find kernels plugins -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) \
   -exec cp --parents {} "$top/src" \;)

# Modes from nothing but the kind of entry (the builder's umask stays out).
find "$top" -type d -exec chmod 755 {} +
find "$top" -type f -exec chmod 644 {} +

archive=$out/$name.tar.gz
tar -C "$stage" --sort=name --mtime="@$stamp" --owner=0 --group=0 --numeric-owner \
  -cf - "$name" | gzip -n > "$archive"
echo "$archive"
