#!/usr/bin/env bash
# The readers of the build description (the CMake builds, through
# cmake/BuildDescription.cmake; build_with_mex.m; the Octave package's
# Makefile; and, for the kernels alone, the Python package's build,
# python/build_description.py) plan the same compilations for each target: the same sources of
# each plug-in, each with the same options and include folders.  The host's
# mex and mkoctfile are stand-ins that record instead of compiling, and the
# compiler one that reports the target under test, so any target can be
# asked for.  The description is the project's, with one source given an
# option of its own, so that each reader's per-source options are checked.
#   readers_agree.sh SOURCE_DIR
set -euo pipefail
src=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$tree/cmake" "$tree/tests/build_description" "$tree/plugins" "$work/bin" "$work/fakes"
cp "$src/build_with_mex.m" "$src/build_description.mk" "$src/packaging/octave/Makefile" "$tree/"
cp "$src/cmake/BuildDescription.cmake" "$tree/cmake/"
cp "$src/python/build_description.py" "$work/"
cp "$here/plan.cmake" "$tree/tests/build_description/"
cp "$here/mex.m" "$here/mkoctfile.m" "$work/fakes/"
echo 'kernels/vfir.cpp_OPTIONS = -DONE_SOURCE_ONLY' >> "$tree/build_description.mk"
# Empty sources (make wants each one to exist), and help texts to copy.
for f in $(grep -o '[^ ]*\.cpp' "$tree/build_description.mk") plugins/k__vfir.m plugins/k__rsum.m; do
  mkdir -p "$tree/$(dirname "$f")" && : > "$tree/$f"
done

cat > "$work/bin/fake-c++" <<'EOS'
#!/bin/sh
[ "$1" = -dumpmachine ] && echo "$FAKE_TARGET"
EOS
# mkoctfile for the Makefile: each compilation recorded under its object's
# name, and at each link one line per object of the plug-in.
cat > "$work/bin/mkoctfile" <<'EOS'
#!/usr/bin/env bash
set -euo pipefail
[ "$*" = "-p CXX" ] && { echo fake-c++; exit 0; }
args=("$@")
out=
for ((i = 0; i < ${#args[@]}; i++)); do [ "${args[i]}" = -o ] && out=${args[i+1]}; done
if [[ " $* " == *" -c "* ]]; then
  options=() folders=()
  for ((i = 2; i < ${#args[@]} - 3; i++)); do
    case ${args[i]} in -I*) folders+=("${args[i]#-I}") ;; *) options+=("${args[i]}") ;; esac
  done
  echo "${args[-1]} : ${options[*]} : ${folders[*]}" > "$MAKE_RECORDS/${out//\//_}"
  : > "$out"
else
  plugin=$(basename "$out" .mex)
  for object in "${args[@]:3}"; do echo "$plugin $(cat "$MAKE_RECORDS/${object//\//_}")"; done >> "$MAKE_LOG"
  : > "$out"
fi
EOS
chmod +x "$work/bin/fake-c++" "$work/bin/mkoctfile"
export PATH="$work/bin:$PATH" FAKE_CXX=fake-c++
# Octave's files (home, temporary files) stay in the test's folder.
mkdir "$work/home" "$work/tmp"
export HOME=$work/home TMPDIR=$work/tmp XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache

# Each target and the platform it takes: the targets of the hosts that are
# not cross platforms, and the other spellings of a cross platform's target;
# then each cross platform's triple, which takes that platform when its line
# names its sources, else the default platform.
targets="
x86_64-pc-linux-gnu        x86_64
x86_64-w64-mingw32         x86_64
x86_64-w64-windows-gnu     x86_64
x86_64-apple-darwin23.1.0  x86_64
i686-w64-mingw32           x87
i686-pc-linux-gnu          portable
aarch64-unknown-linux-gnu  aarch64
arm64-apple-darwin23.1.0   aarch64
"
facts=$src/scripts/platform_facts.sh
line() { sed -n "s/^$1_PLATFORM *= *//p" "$src/build_description.mk" | sed 's/#.*//'; }
default=$(sed -n 's/^DEFAULT_PLATFORM *= *\([^ #]*\).*/\1/p' "$src/build_description.mk")
while read -r platform triple; do
  if line "$platform" | tr ' ' '\n' | grep -q '\.cpp$'; then
    targets+="$triple $platform"$'\n'
  else
    targets+="$triple $default"$'\n'
  fi
done < <("$facts" triple)
failed=0
# Every platform of the description has its rows: one that serves targets,
# or the default, is the platform of a row; one without targets (its line
# holds only its facts) has the row of its triple.
for platform in $(sed -n "s/^\([^ #=:]*\)_PLATFORM *=.*/\1/p" "$src/build_description.mk" | grep -vx DEFAULT); do
  patterns=$(line "$platform" | tr ' ' '\n' | grep -v '\.cpp$' | grep -v = || true)
  if [ -n "$patterns" ] || [ "$platform" = "$default" ]; then
    grep -q " $platform\$" <<< "$targets" || { echo "FAIL: no target takes the platform $platform"; failed=1; }
  elif [ -z "$("$facts" triple "$platform")" ]; then
    echo "FAIL: the platform $platform serves no target and has no triple="; failed=1
  fi
done
while read -r target platform; do
  [ -n "$target" ] || continue
  export FAKE_TARGET=$target
  out=$work/$target
  mkdir -p "$out/records"
  cmake -DFAMILY=GNU -DTARGET="$target" -P "$tree/tests/build_description/plan.cmake" 2>&1 \
    | LC_ALL=C sort > "$out/cmake.txt"
  rm -f "$tree"/*.mex "$tree"/plugins/*.o "$tree"/kernels/*.o "$tree"/kernels/platform/*/*.o
  MAKE_LOG=$out/make.log MAKE_RECORDS=$out/records make --directory "$tree" --no-print-directory \
    MKOCTFILE=mkoctfile > "$out/make.out" 2>&1 || { cat "$out/make.out"; echo "FAIL: make for $target"; failed=1; }
  LC_ALL=C sort "$out/make.log" > "$out/make.txt" 2>/dev/null || : > "$out/make.txt"
  (cd "$tree" && MEX_ROOT=$tree MEX_LOG=$out/mex.log \
     octave-cli --norc --no-history --quiet --path "$work/fakes" \
     --eval "warning('off', 'all'); build_with_mex('$out/built');") > "$out/mex.out" 2>&1 \
    || { cat "$out/mex.out"; echo "FAIL: build_with_mex.m for $target"; failed=1; }
  LC_ALL=C sort "$out/mex.log" > "$out/mex.txt" 2>/dev/null || : > "$out/mex.txt"
  echo "== $target"
  cat "$out/cmake.txt"
  [ -s "$out/cmake.txt" ] || { echo "FAIL: CMake plans nothing for $target"; failed=1; }
  grep -q ' kernels/vfir.cpp : .* -DONE_SOURCE_ONLY :' "$out/cmake.txt" \
    || { echo "FAIL: CMake leaves out the source's own option for $target"; failed=1; }
  ! grep -v " kernels/platform/$platform\$" "$out/cmake.txt" \
    || { echo "FAIL: $target does not take the platform $platform"; failed=1; }
  for reader in make mex; do
    diff -u "$out/cmake.txt" "$out/$reader.txt" \
      || { echo "FAIL: the $reader reader plans otherwise than CMake for $target"; failed=1; }
  done
  # The Python package's build compiles the kernels alone: CMake's plan
  # without the gateways and their folder.
  grep -v ' plugins/' "$out/cmake.txt" | sed 's/ : plugins / : /; s/ plugins / /' > "$out/kernels.txt"
  python3 "$work/build_description.py" "$tree/build_description.mk" GCC "$target" \
    | LC_ALL=C sort > "$out/python.txt"
  diff -u "$out/kernels.txt" "$out/python.txt" \
    || { echo "FAIL: the Python package's reader plans otherwise than CMake for $target"; failed=1; }
done <<< "$targets"
exit $failed
