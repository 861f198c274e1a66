#!/usr/bin/env bash
# Makes the distribution archive from a built DIST folder, unpacks it, checks
# that it holds exactly the expected files (each the same as the one built),
# that SHA256SUMS lists every other file and "sha256sum -c" accepts them, and
# runs the plug-ins from the unpacked folder in octave-cli: the Octave builds
# as they are, the .mexa64 files with the stand-in host libraries.
#   distribution_test.sh SOURCE_DIR DIST WINDOWS STANDIN_DIR [WIN64 [MACOS]]
# WINDOWS: "required" (the build makes the .dll files: the archive must hold
# them) or "optional" (they are expected exactly when DIST holds them); WIN64
# the same for the .mexw64 files and MACOS for the .mexmaca64 and .mexmaci64
# files (default optional).
set -euo pipefail
src=$1 dist=$2 windows=$3 standin=$4 win64=${5:-optional} macos=${6:-optional}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(tr -d ' \n' < "$src/packaging/VERSION")
name=k__vfir_rsum-$version

env_windows=()
[ "$windows" = required ] && env_windows+=(REQUIRE_WINDOWS=1)
[ "$win64" = required ] && env_windows+=(REQUIRE_WIN64=1)
[ "$macos" = required ] && env_windows+=(REQUIRE_MACOS=1)
env "${env_windows[@]}" "$src/scripts/make_dist.sh" "$dist" "$work/out" > "$work/made.txt" 2> "$work/made.err" \
  || { cat "$work/made.txt" "$work/made.err"; echo "FAIL: make_dist.sh failed"; exit 1; }
archive=$work/out/$name.zip
package=$work/out/$name.tar.gz
[ "$(cat "$work/made.txt")" = "$(printf '%s\n' "$archive" "$package")" ] || {
  echo "FAIL: make_dist.sh reported $(cat "$work/made.txt"), expected $archive and $package"; exit 1; }
[ "$(ls "$work/out" | tr '\n' ' ')" = "$name.tar.gz $name.zip " ] || {
  echo "FAIL: OUT holds $(ls "$work/out")"; exit 1; }

expected=(INSTALL.txt SHA256SUMS Contents.m k__vfir.mexa64 k__rsum.mexa64 k__vfir.m k__rsum.m
          octave/Contents.m octave/k__vfir.mex octave/k__rsum.mex octave/k__vfir.m octave/k__rsum.m)
if [ "$windows" = required ] || [ -f "$dist/k__vfir.dll" ]; then
  expected+=(k__vfir.dll k__rsum.dll)
fi
if [ "$win64" = required ] || [ -f "$dist/k__vfir.mexw64" ]; then
  expected+=(k__vfir.mexw64 k__rsum.mexw64)
fi
if [ "$macos" = required ] || [ -f "$dist/k__vfir.mexmaca64" ]; then
  expected+=(k__vfir.mexmaca64 k__rsum.mexmaca64 k__vfir.mexmaci64 k__rsum.mexmaci64)
fi
printf "$name/%s\n" "${expected[@]}" | sort > "$work/expected.txt"
unzip -Z1 "$archive" | sort > "$work/listed.txt"
diff -u "$work/expected.txt" "$work/listed.txt" || { echo "FAIL: archive contents differ"; exit 1; }

unzip -q "$archive" -d "$work/unpacked"
top=$work/unpacked/$name
failed=0
for f in "${expected[@]}"; do
  case "$f" in INSTALL.txt|SHA256SUMS) continue ;; esac
  cmp -s "$dist/$f" "$top/$f" || { echo "FAIL: $f differs from the built one"; failed=1; }
done
for f in k__vfir.m k__rsum.m octave/k__vfir.m octave/k__rsum.m; do
  cmp -s "$src/plugins/$(basename "$f")" "$top/$f" || {
    echo "FAIL: $f is not the current help text plugins/$(basename "$f")"; failed=1; }
done
for f in "${expected[@]}"; do
  case "$f" in *.mexa64|*.mex|*.mexmac?64) [ -x "$top/$f" ] || { echo "FAIL: $f lost its mode"; failed=1; } ;; esac
done
grep -q "^k__vfir and k__rsum $version:" "$top/INSTALL.txt" || {
  echo "FAIL: INSTALL.txt does not name version $version"; failed=1; }
! grep -q '@[A-Z]*@' "$top/INSTALL.txt" "$top/Contents.m" || {
  echo "FAIL: INSTALL.txt or Contents.m keeps a placeholder"; failed=1; }

# The checksums: one line for each other file of the archive, and each right.
(cd "$top" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort) > "$work/others.txt"
sed 's/^[0-9a-f]\{64\}  //' "$top/SHA256SUMS" | LC_ALL=C sort > "$work/summed.txt"
diff -u "$work/others.txt" "$work/summed.txt" || {
  echo "FAIL: SHA256SUMS does not list exactly the other files"; failed=1; }
(cd "$top" && sha256sum --check --strict --quiet SHA256SUMS) || {
  echo "FAIL: sha256sum -c SHA256SUMS"; failed=1; }

PLUGINS_EXPECTED_DIR=$top/octave PLUGINS_HELP_FOLDERS=$top:$top/octave \
  "$here/octave/run_in_octave.sh" octave "$top" \
  "$here/octave/smoke_test.m" || { echo "FAIL: the Octave builds from the archive"; failed=1; }
"$here/octave/run_in_octave.sh" mexa64 "$top" "$here/octave/smoke_test.m" "$standin" \
  || { echo "FAIL: the .mexa64 files from the archive"; failed=1; }

# Octave needs the octave/ folder: with the top folder on its path it skips
# the .mexa64 and takes the help text k__vfir.m for a script, the symptom the
# installation notes name.
symptom=$(cd "$work" && octave-cli --norc --no-history --quiet --path "$top" --eval \
  'try, k__vfir(zeros(1, 2), [1 1], 1, [1 1], 0); catch err, disp(err.message); end' 2>&1)
[ "$symptom" = "invalid call to script $top/k__vfir.m" ] || {
  echo "FAIL: k__vfir with the top folder on Octave's path gave: $symptom"; failed=1; }
exit $failed
