#!/usr/bin/env bash
# Makes the distribution archive k__vfir_rsum-<version>.zip: the plug-ins for
# MATLAB (.mexa64, .dll and .mexw64 when the Windows builds made them, and
# .mexmaca64 and .mexmaci64 when the macOS build made them),
# the Octave builds in octave/, the help texts with the folder help
# (Contents.m, and the same text as k__vfir_rsum.m), the version and
# self-test functions in both folders, the wrappers (wrappers/, in both
# folders), LICENSE, README.md, NEWS, CITATION.cff, the pages and figures
# of docs/ and bench/RESULTS.md (which the README links, so that its links
# resolve inside the archive), INSTALL.txt and SHA256SUMS (the SHA-256 of
# every other file, as "sha256sum -c" reads it), all in one folder
# k__vfir_rsum-<version>/.
# The version is packaging/VERSION.  Beside it the Octave package
# k__vfir_rsum-<version>.tar.gz, which "pkg install" builds from the sources
# (scripts/make_octave_package.sh), and the source archive
# k__vfir_rsum-<version>-src.zip, what "git archive" gives of the commit
# checked out (build_with_mex.m included; in a folder that is no git
# checkout there is none).  Prints the names of the archives.
#
# The archive depends only on the files packed and the time stamp: entries in
# name order, modes 644 (755 for files built executable), times in UTC, no
# owner, so two builds of one commit give the same bytes.
#
#   scripts/make_dist.sh                 set up and build into dist/ (as
#                                        build.sh does), then pack dist/ into
#                                        dist/k__vfir_rsum-<version>.zip
#                                        (and .tar.gz)
#   scripts/make_dist.sh DIST [OUT]      pack an already built DIST folder
#                                        into OUT (default DIST); no build
#
# REQUIRE_WINDOWS=1 refuses to pack without the two .dll files, REQUIRE_WIN64=1
# without the two .mexw64 files, REQUIRE_MACOS=1 without the four macOS files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -eq 0 ]; then
  "$root/scripts/build_all.sh"
  dist=$root/dist
else
  dist=$(cd "$1" && pwd)
fi
out=${2:-$dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(tr -d ' \n' < "$root/packaging/VERSION")
name=k__vfir_rsum-$version

files=()
missing=()
want() { if [ -f "$dist/$1" ]; then files+=("$1"); else missing+=("$1"); fi; }
for plugin in k__vfir k__rsum; do
  want $plugin.mexa64
  want $plugin.m
  want octave/$plugin.mex
  want octave/$plugin.m
done
for folder in "" octave/; do
  for f in Contents.m k__vfir_rsum.m k__vfir_rsum_version.m k__vfir_rsum_selftest.m; do
    want "$folder$f"
  done
done
# The wrappers, every file of wrappers/ (their private/ folder included), in
# both folders.
while IFS= read -r f; do
  want "$f"; want "octave/$f"
done < <(cd "$root/wrappers" && find . -type f -name '*.m' -printf '%P\n' | LC_ALL=C sort)
# Each Windows or macOS platform's pair of files: both when either is there
# or the pair is required.
windows=0
wantPair() {
  local ext=$1 required=$2
  if [ -f "$dist/k__vfir.$ext" ] || [ -f "$dist/k__rsum.$ext" ] || [ "$required" = 1 ]; then
    want k__vfir.$ext; want k__rsum.$ext; windows=1
  fi
}
wantPair dll "${REQUIRE_WINDOWS:-0}"
wantPair mexw64 "${REQUIRE_WIN64:-0}"
wantPair mexmaca64 "${REQUIRE_MACOS:-0}"
wantPair mexmaci64 "${REQUIRE_MACOS:-0}"
if [ ${#missing[@]} -gt 0 ]; then
  echo "make_dist: missing from $dist: ${missing[*]} (build them first)" >&2
  exit 1
fi

# One time stamp for everything packed, in the past (a host may warn about
# files from the future): SOURCE_DATE_EPOCH, else the last commit, else
# now - 2 s.
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
[ -n "$stamp" ] || stamp=$(( $(date +%s) - 2 ))

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name/octave"
for f in "${files[@]}"; do mkdir -p "$(dirname "$stage/$name/$f")"; cp "$dist/$f" "$stage/$name/$f"; done
sed "s/@VERSION@/$version/g" "$root/packaging/INSTALL.txt" > "$stage/$name/INSTALL.txt"
# The documents, from the sources: the guide and every page and figure it
# links, in the sources' folders.
documents=(LICENSE README.md NEWS CITATION.cff bench/RESULTS.md)
while IFS= read -r f; do documents+=("$f"); done \
  < <(cd "$root" && find docs -maxdepth 1 -type f \( -name '*.md' -o -name '*.png' \) | LC_ALL=C sort)
for f in "${documents[@]}"; do mkdir -p "$(dirname "$stage/$name/$f")"; cp "$root/$f" "$stage/$name/$f"; done

# Modes from nothing but whether the built file is executable (the builder's
# umask stays out), then the checksums of every file packed so far.
for f in "${files[@]}"; do
  if [ -x "$dist/$f" ]; then chmod 755 "$stage/$name/$f"; else chmod 644 "$stage/$name/$f"; fi
done
chmod 644 "$stage/$name/INSTALL.txt"
for f in "${documents[@]}"; do chmod 644 "$stage/$name/$f"; done
(cd "$stage/$name" && find . -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 sha256sum) \
  > "$stage/SHA256SUMS"
mv "$stage/SHA256SUMS" "$stage/$name/SHA256SUMS"
chmod 644 "$stage/$name/SHA256SUMS"

find "$stage/$name" -exec touch -h -d "@$stamp" {} +

archive=$out/$name.zip
rm -f "$archive"
# Entries listed in name order (not the order the file system returns them);
# -D: no entries for the folders themselves; -X: no owner or extra
# attributes, so the only time is the DOS one, which zip writes in local
# time: TZ=UTC0 makes it the same everywhere.
(cd "$stage" && find "$name" -type f | LC_ALL=C sort | TZ=UTC0 zip -q -D -X "$archive" -@)
echo "$archive"
SOURCE_DATE_EPOCH=$stamp "$root/scripts/make_octave_package.sh" "$out"

# The sources of the commit checked out, as "git archive" gives them: the
# same bytes for the same commit (each entry carries the commit's time).
if git -C "$root" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  sources=$out/$name-src.zip
  rm -f "$sources"
  git -C "$root" archive --format=zip --prefix="$name-src/" -o "$sources" HEAD
  echo "$sources"
  [ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] \
    || echo "note: $name-src.zip holds the last commit, not the changes since" >&2
else
  echo "note: $root is no git checkout: no source archive" >&2
fi
[ $windows = 1 ] || echo "note: no Windows plug-ins in $dist; the archive holds the Linux and Octave builds only" >&2
