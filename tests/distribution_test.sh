#!/usr/bin/env bash
# Makes the distribution archive from a built DIST folder, unpacks it, checks
# that it holds exactly the expected files (each the same as the one built,
# the documents the same as the sources', every link of their pages
# resolving inside the archive), that SHA256SUMS lists every other
# file and "sha256sum -c" accepts them, and runs the plug-ins from the
# unpacked folder in octave-cli: the Octave builds as they are, the .mexa64
# files with the stand-in host libraries; then the archive's version and
# self-test functions and its package help.  The source archive beside it
# must be what "git archive" gives of the commit checked out.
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
# Octave's files (home, temporary files) stay in the test's folder.
mkdir "$work/home" "$work/tmp"
export HOME=$work/home TMPDIR=$work/tmp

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
sources=$work/out/$name-src.zip
[ "$(cat "$work/made.txt")" = "$(printf '%s\n' "$archive" "$package" "$sources")" ] || {
  echo "FAIL: make_dist.sh reported $(cat "$work/made.txt"), expected $archive, $package and $sources"; exit 1; }
[ "$(ls "$work/out" | tr '\n' ' ')" = "$name-src.zip $name.tar.gz $name.zip " ] || {
  echo "FAIL: OUT holds $(ls "$work/out")"; exit 1; }

documents=(LICENSE README.md NEWS CITATION.cff bench/RESULTS.md)
while IFS= read -r f; do documents+=("$f"); done \
  < <(cd "$src" && find docs -maxdepth 1 -type f \( -name '*.md' -o -name '*.png' \) | LC_ALL=C sort)
expected=(INSTALL.txt SHA256SUMS "${documents[@]}"
          k__vfir.mexa64 k__rsum.mexa64 k__vfir.m k__rsum.m
          octave/k__vfir.mex octave/k__rsum.mex octave/k__vfir.m octave/k__rsum.m)
for folder in "" octave/; do
  for f in Contents.m k__vfir_rsum.m k__vfir_rsum_version.m k__vfir_rsum_selftest.m; do
    expected+=("$folder$f")
  done
done
wrappers=()
while IFS= read -r f; do wrappers+=("$f" "octave/$f"); done \
  < <(cd "$src/wrappers" && find . -type f -name '*.m' -printf '%P\n' | LC_ALL=C sort)
expected+=("${wrappers[@]}")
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
  case " INSTALL.txt SHA256SUMS ${documents[*]} " in *" $f "*) continue ;; esac
  cmp -s "$dist/$f" "$top/$f" || { echo "FAIL: $f differs from the built one"; failed=1; }
done
for f in "${documents[@]}"; do
  cmp -s "$src/$f" "$top/$f" || { echo "FAIL: $f is not the sources' $f"; failed=1; }
done
for f in k__vfir_rsum_selftest.m octave/k__vfir_rsum_selftest.m; do
  cmp -s "$src/packaging/k__vfir_rsum_selftest.m" "$top/$f" || {
    echo "FAIL: $f is not packaging/k__vfir_rsum_selftest.m"; failed=1; }
done
for f in k__vfir.m k__rsum.m octave/k__vfir.m octave/k__rsum.m; do
  cmp -s "$src/plugins/$(basename "$f")" "$top/$f" || {
    echo "FAIL: $f is not the current help text plugins/$(basename "$f")"; failed=1; }
done
for f in "${wrappers[@]}"; do
  cmp -s "$src/wrappers/${f#octave/}" "$top/$f" || {
    echo "FAIL: $f is not the current wrappers/${f#octave/}"; failed=1; }
done
for f in "${expected[@]}"; do
  case "$f" in *.mexa64|*.mex|*.mexmac?64) [ -x "$top/$f" ] || { echo "FAIL: $f lost its mode"; failed=1; } ;; esac
done
grep -q "^k__vfir and k__rsum $version:" "$top/INSTALL.txt" || {
  echo "FAIL: INSTALL.txt does not name version $version"; failed=1; }
! grep -q '@[A-Z]*@' "$top/INSTALL.txt" "$top/Contents.m" "$top/k__vfir_rsum_version.m" || {
  echo "FAIL: INSTALL.txt, Contents.m or k__vfir_rsum_version.m keeps a placeholder"; failed=1; }
grep -qF "$name-src.zip" "$top/INSTALL.txt" || {
  echo "FAIL: INSTALL.txt does not name the source archive $name-src.zip"; failed=1; }
# Each section of the guide that INSTALL.txt sends the reader to exists.
{ grep -o 'README\.md, "[^"]*"' "$top/INSTALL.txt" || true; } | sed 's/^README\.md, "//; s/"$//' |
  while IFS= read -r section; do
    grep -qx "#\{1,6\} $section" "$top/README.md" || {
      echo "FAIL: INSTALL.txt names the README section \"$section\", which README.md lacks"; exit 1; }
  done || failed=1
# Every link of the archive's pages (the guide, docs/, bench/RESULTS.md)
# resolves inside the archive: no page or figure it names is left behind.
"${PYTHON:-python3}" "$here/document_links.py" "$top" || {
  echo "FAIL: a link of the archive's documents leads to nothing in the archive"; failed=1; }
[ "$(grep -m1 '^Version ' "$top/NEWS")" = "Version $version" ] || {
  echo "FAIL: the newest entry of NEWS is not version $version"; failed=1; }
grep -qx "version: \"$version\"" "$top/CITATION.cff" || {
  echo "FAIL: CITATION.cff does not give version $version"; failed=1; }

# The source archive: "git archive" of the commit checked out, the same
# bytes, holding what a host's own mex command builds from.
if git -C "$src" archive --format=zip --prefix="$name-src/" -o "$work/git-archive.zip" HEAD; then
  cmp -s "$work/git-archive.zip" "$sources" || {
    echo "FAIL: $name-src.zip is not what git archive gives"; failed=1; }
fi
unzip -Z1 "$sources" > "$work/sources.txt"
for f in build_with_mex.m build_description.mk LICENSE README.md plugins/k__vfir.cpp \
         plugins/k__rsum.cpp kernels/vfir.cpp; do
  grep -qx "$name-src/$f" "$work/sources.txt" || {
    echo "FAIL: the source archive lacks $f"; failed=1; }
done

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

# The functions beside the plug-ins: the version, "help k__vfir_rsum", and
# the self-test, which passes with the archive's plug-ins and fails when a
# plug-in computes nothing (a stand-in k__rsum that leaves Out alone).
mkdir "$work/broken"
printf 'function k__rsum(varargin)\nend\n' > "$work/broken/k__rsum.m"
octave_in() { (cd "$work" && octave-cli --norc --no-history --quiet "$@" 2>&1 \
               | grep -v 'ignoring const execution_exception'); }
answers=$(octave_in --path "$top/octave" --eval "
  disp(k__vfir_rsum_version()); k__vfir_rsum_version
  h = evalc('help k__vfir_rsum');
  disp(all(cellfun(@(t) any(strfind(h, t)), {'K__VFIR_RSUM', 'k__vfir - ', 'k__rsum - ', ['Version ' k__vfir_rsum_version()]})))
  ok = k__vfir_rsum_selftest(); disp(ok)")
expect="$(printf '%s\n' "$version" "k__vfir_rsum $version" 1)"
[ "$(printf '%s\n' "$answers" | sed -n '1,3p')" = "$expect" ] || {
  printf '%s\n' "$answers"; echo "FAIL: the version or help k__vfir_rsum from the archive"; failed=1; }
[ "$(printf '%s\n' "$answers" | tail -2)" = "$(printf 'PASS\n1')" ] \
  && ! grep -q FAIL <<< "$answers" || {
  printf '%s\n' "$answers"; echo "FAIL: the self-test does not pass with the archive's plug-ins"; failed=1; }
answers=$(octave_in --path "$work/broken" --path "$top/octave" --eval "ok = k__vfir_rsum_selftest(); disp(ok)")
grep -q '^  FAIL k__rsum, centred window$' <<< "$answers" \
  && grep -q '^  PASS k__vfir, two rows, causal$' <<< "$answers" \
  && [ "$(printf '%s\n' "$answers" | tail -2)" = "$(printf 'FAIL (2 of 6 cases)\n0')" ] || {
  printf '%s\n' "$answers"; echo "FAIL: the self-test passes with a k__rsum that computes nothing"; failed=1; }

# Octave needs the octave/ folder: with the top folder on its path it skips
# the .mexa64 and takes the help text k__vfir.m for a script, the symptom the
# installation notes name.
symptom=$(cd "$work" && octave-cli --norc --no-history --quiet --path "$top" --eval \
  'try, k__vfir(zeros(1, 2), [1 1], 1, [1 1], 0); catch err, disp(err.message); end' 2>&1)
[ "$symptom" = "invalid call to script $top/k__vfir.m" ] || {
  echo "FAIL: k__vfir with the top folder on Octave's path gave: $symptom"; failed=1; }
exit $failed
