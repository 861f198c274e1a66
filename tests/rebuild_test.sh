#!/usr/bin/env bash
# Builds a second copy of the sources in another folder (under another user
# when run as root, and with another umask), checks that no compiler or
# linker warned, and that it gives the same bytes: every file of the
# distribution archive, and every file that packing puts beside the archive,
# the archive itself included.
#   rebuild_test.sh SOURCE_DIR DIST [CMAKE_OPTION...]
# DIST is this build's folder of deliverables; the options configure the
# second build to make the same ones.
set -euo pipefail
src=$1 dist=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

copy=$work/another/folder/for/the/second/build
"$(dirname "$0")/copy_sources.sh" "$src" "$copy"

# Someone else builds it, if we may change user: nobody.  Either way with a
# home and temporary files in the test's folder.
mkdir "$work/home" "$work/tmp"
as_other=(env HOME="$work/home" TMPDIR="$work/tmp")
if [ "$(id -u)" = 0 ] && command -v setpriv > /dev/null && id nobody > /dev/null 2>&1; then
  chown -R nobody "$work/another" "$work/home" "$work/tmp"
  as_other=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "${as_other[@]}")
  echo "second build as user nobody"
fi
# Both packed with one time stamp (the second copy has no history to take
# it from); the Python wheel, built with the deliverables, takes it too.
stamp=$(git -C "$src" log -1 --format=%ct 2>/dev/null || echo 1700000000)
as_other+=(SOURCE_DATE_EPOCH="$stamp")
(umask 027
 "${as_other[@]}" cmake -S "$copy" -B "$copy/b" -G Ninja "$@" > "$work/configure.log" 2>&1 \
   || { cat "$work/configure.log"; echo "FAIL: configuring the second copy"; exit 1; }
 "${as_other[@]}" cmake --build "$copy/b" > "$work/build.log" 2>&1 \
   || { tail -50 "$work/build.log"; echo "FAIL: building the second copy"; exit 1; })
if grep -q "warning:" "$work/build.log"; then
  grep -B2 -A4 "warning:" "$work/build.log"
  echo "FAIL: building the deliverables gave a warning"
  exit 1
fi

for side in first second; do
  from=$dist
  [ $side = second ] && from=$copy/dist
  SOURCE_DATE_EPOCH="$stamp" "$src/scripts/make_dist.sh" \
    "$from" "$work/$side" > /dev/null 2> "$work/$side.err" \
    || { cat "$work/$side.err"; echo "FAIL: packing the $side build"; exit 1; }
  mkdir "$work/$side.unpacked"
  for archive in "$work/$side"/*.zip; do unzip -q "$archive" -d "$work/$side.unpacked"; done
done

failed=0
compare() {  # FOLDER_A FOLDER_B WHAT
  (cd "$1" && find . -type f | LC_ALL=C sort) > "$work/a.txt"
  (cd "$2" && find . -type f | LC_ALL=C sort) > "$work/b.txt"
  diff -u "$work/a.txt" "$work/b.txt" || { echo "FAIL: $3: the file lists differ"; failed=1; }
  while read -r f; do
    [ -f "$2/$f" ] || continue
    if cmp -s "$1/$f" "$2/$f"; then echo "same: $3 $f"
    else echo "FAIL: $3 $f differs between the two builds"; failed=1; fi
  done < "$work/a.txt"
}
compare "$work/first.unpacked" "$work/second.unpacked" "archive member"
# The Python wheel, when this build makes one.
for wheel in "$dist"/vfir_rsum-*.whl; do
  [ -e "$wheel" ] || continue
  if cmp -s "$wheel" "$copy/dist/$(basename "$wheel")"; then echo "same: $(basename "$wheel")"
  else echo "FAIL: $(basename "$wheel") differs between the two builds"; failed=1; fi
done
compare "$work/first" "$work/second" "packed"
[ $failed = 0 ] && echo "the second build gives the same bytes"
exit $failed
