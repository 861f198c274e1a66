#!/usr/bin/env bash
# The compile commands each route really runs, against the build description
# (real_commands.py says what each must carry, and prints what the route
# adds):
#   real_commands.sh cmake SOURCE_DIR BUILD_DIR
#       the CMake builds, as Ninja would run them in BUILD_DIR and in the
#       cross builds' trees under it: each route whose tree is there
#       (a route that is not built here has nothing to check); exit 77 if
#       BUILD_DIR is not a Ninja tree, whose commands cannot be read
#   real_commands.sh package SOURCE_DIR
#       the Octave package's Makefile, run in the package's src/ as "pkg
#       install" runs it, with the host's own mkoctfile printing each
#       compilation (--dry-run) instead of running it; twice: with mkoctfile's own flags, and with flags that ask for
#       another optimisation level and for contraction (CXXFLAGS, as a user
#       or a distribution may set them), which the description's options
#       must override
# (build_with_mex.m's commands are checked where tests/octave/
# mex_script_test.sh builds with it.)
# Everything is written in a folder of the test's own.
set -euo pipefail
mode=$1
src=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/tmp"
export HOME=$work/home TMPDIR=$work/tmp XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
check() { /usr/bin/python3 "$here/real_commands.py" "$@"; }
conflicting="-g -O3 -ffp-contract=fast"

case $mode in
cmake)
  build=$(cd "$3" && pwd)
  [ -f "$build/build.ninja" ] || { echo "SKIP: $build is not a Ninja build tree"; exit 77; }
  # route, its tree under BUILD_DIR, its targets, what it compiles: the
  # packaged deliverables (what they add to the description's options) or
  # the plug-ins as the routes outside CMake build them; and the option a
  # route leaves out (clang for macOS has no loop-distribution option).
  routes="
linux         .             k__vfir,k__rsum,linux_kernels                 --deliverable
macos         .             k__vfir_arm64_macos,k__rsum_arm64_macos,k__vfir_x86_64_macos,k__rsum_x86_64_macos --deliverable --drop=-fno-tree-loop-distribute-patterns
win32         win32         k__vfir,k__rsum                               --deliverable
win64         win64         k__vfir,k__rsum                               --deliverable
"
  # Every cross platform's tree (tests/cross/, one per platform and
  # compiler): the plug-ins and kernels as the routes outside CMake build
  # them for its triple.
  for dir in "$build"/cross-*/; do
    [ -d "$dir" ] || continue
    tree=$(basename "$dir")
    routes+="$tree $tree k__vfir,k__rsum,route_kernels"$'\n'
  done
  failed=0
  while read -r route tree targets options; do
    [ -n "$route" ] || continue
    dir=$build/$tree
    targets=${targets//,/ }
    if [ -f "$dir/build.ninja" ]; then
      ninja -C "$dir" -t targets all > "$work/$route.targets"
    fi
    if ! grep -q "^${targets%% *}: " "$work/$route.targets" 2>/dev/null; then
      echo "$route: not built here"
      continue
    fi
    # shellcheck disable=SC2086
    ninja -C "$dir" -t commands $targets > "$work/$route.txt"
    # shellcheck disable=SC2086
    check "$route" "$src" "$work/$route.txt" $options || failed=1
  done <<< "$routes"
  exit $failed
  ;;
package)
  archive=$("$src/scripts/make_octave_package.sh" "$work/out")
  top=$(basename "$archive" .tar.gz)
  tar -xzf "$archive" -C "$work" "$top/src"
  failed=0
  for flags in "" "$conflicting"; do
    CXXFLAGS=${flags:-$(mkoctfile -p CXXFLAGS)} make --silent --always-make \
      --directory "$work/$top/src" --no-print-directory \
      MKOCTFILE="$(command -v mkoctfile) --dry-run" > "$work/commands.txt" 2>&1 \
      || { cat "$work/commands.txt"; echo "FAIL: make in the package's src/"; exit 1; }
    check "Octave package${flags:+ (CXXFLAGS $flags)}" "$src" "$work/commands.txt" \
      --compiled-in "$work/$top/src" || failed=1
  done
  exit $failed
  ;;
*)
  echo "usage: $0 cmake|package SOURCE_DIR [BUILD_DIR]" >&2
  exit 2
  ;;
esac
