#!/usr/bin/env bash
# Builds the Linux deliverables with -DMATLAB_ROOT pointing at a made-up
# installation and checks that they link against its libraries the way they
# must against a real one: NEEDED names libmx.so, libmex.so, libmat.so (not
# paths, although these libraries carry no SONAME), no run path, the packaging
# unchanged, and the result still loads in Octave with the stand-ins.  Also
# checks that a root without the libraries is refused at configure time, and
# that libraries lacking a host function fail the link.
#   real_host_link_test.sh SOURCE_DIR CXX PYTHON STANDIN_DIR
set -euo pipefail
src=$1 cxx=$2 python=$3 standin=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The made-up installation: the host functions in libmx.so and libmex.so,
# which (like the real ones) need a further library of the same folder.
lib=$work/matlab/bin/glnxa64
mkdir -p "$lib"
cat > "$work/mw.cpp" <<'EOF'
extern "C" int mwSupport() { return 0; }
EOF
cat > "$work/mx.cpp" <<'EOF'
#include <cstddef>
extern "C" int mwSupport();
extern "C" {
double* mxGetPr(const void*) { return nullptr; }
std::size_t mxGetM(const void*) { return mwSupport(); }
std::size_t mxGetN(const void*) { return 0; }
std::size_t mxGetNumberOfElements(const void*) { return 0; }
double mxGetScalar(const void*) { return 0; }
bool mxIsDouble(const void*) { return false; }
bool mxIsComplex(const void*) { return false; }
bool mxIsSparse(const void*) { return false; }
}
EOF
cat > "$work/mex.cpp" <<'EOF'
extern "C" void mexErrMsgTxt(const char*) {}
EOF
cat > "$work/mat.cpp" <<'EOF'
extern "C" int matPresent() { return 1; }
EOF
"$cxx" -shared -fPIC -o "$lib/libmwsupport.so" "$work/mw.cpp"
"$cxx" -shared -fPIC -o "$lib/libmx.so" "$work/mx.cpp" -L"$lib" -l:libmwsupport.so
"$cxx" -shared -fPIC -o "$lib/libmex.so" "$work/mex.cpp"
"$cxx" -shared -fPIC -o "$lib/libmat.so" "$work/mat.cpp"
# A second one whose libmx.so lacks mxIsSparse.
partial=$work/partial/bin/glnxa64
mkdir -p "$partial"
cp "$lib/libmwsupport.so" "$lib/libmex.so" "$lib/libmat.so" "$partial/"
grep -v mxIsSparse "$work/mx.cpp" > "$work/mx_partial.cpp"
"$cxx" -shared -fPIC -o "$partial/libmx.so" "$work/mx_partial.cpp" -L"$partial" -l:libmwsupport.so

options=(-G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DPLUGINS_BUILD_TESTS=OFF
         -DPLUGINS_BUILD_OCTAVE=OFF -DPLUGINS_BUILD_BENCHMARKS=OFF -DPLUGINS_BUILD_WIN32=OFF
         -DPLUGINS_BUILD_WIN64=OFF
         --no-warn-unused-cli)

# A root without the libraries: refused, naming what is missing.
if cmake -S "$src" -B "$work/bad" "${options[@]}" -DMATLAB_ROOT="$work/nowhere" \
     > "$work/bad.log" 2>&1; then
  echo "FAIL: configuring with a MATLAB_ROOT that holds no libraries succeeded"; exit 1
fi
# (CMake wraps the message: compare with the line breaks undone.)
tr -s ' \n' '  ' < "$work/bad.log" | grep -q "nowhere/bin/glnxa64/libmx.so does not exist" || {
  echo "FAIL: the refusal does not name the missing library:"; cat "$work/bad.log"; exit 1; }

# An installation without one of the host functions: the link fails naming it.
cmake -S "$src" -B "$work/partial-build" "${options[@]}" -DMATLAB_ROOT="$work/partial" \
  -DPLUGINS_DIST_DIR="$work/partial-dist" > "$work/partial.log" 2>&1 || { cat "$work/partial.log"; exit 1; }
if cmake --build "$work/partial-build" >> "$work/partial.log" 2>&1; then
  echo "FAIL: linking against libraries without mxIsSparse succeeded"; exit 1
fi
grep -q "undefined reference to .mxIsSparse" "$work/partial.log" || {
  echo "FAIL: the failed link does not name mxIsSparse:"; tail -20 "$work/partial.log"; exit 1; }

cmake -S "$src" -B "$work/build" "${options[@]}" -DMATLAB_ROOT="$work/matlab" \
  -DPLUGINS_DIST_DIR="$work/dist" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
grep -q "link against the host libraries in $lib" "$work/build.log" || {
  echo "FAIL: the configure step does not report the host libraries used"; exit 1; }
cmake --build "$work/build" --verbose > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
for plugin in k__vfir k__rsum; do
  link=$(grep -E -- "-o [^ ]*/$plugin\.mexa64 " "$work/build.log")
  [[ $link == *"-L$lib "* && $link != *standin* ]] || {
    echo "FAIL: $plugin.mexa64 was not linked against the libraries in $lib:"
    echo "$link"; exit 1; }
done

here=$(cd "$(dirname "$0")" && pwd)
failed=0
for plugin in k__vfir k__rsum; do
  file=$work/dist/$plugin.mexa64
  # A library linked by full path would be named by that path.
  if readelf -W -d "$file" | grep -q "$work"; then
    echo "FAIL: $plugin.mexa64 records a path of the build machine:"
    readelf -W -d "$file"; failed=1
  fi
  functions=(mxGetPr mxGetM mxGetScalar mxGetNumberOfElements mxIsDouble mxIsComplex
             mxIsSparse mexErrMsgTxt)
  [ $plugin = k__vfir ] && functions+=(mxGetN)
  "$python" "$here/elf_packaging_check.py" "$file" "${functions[@]}" || failed=1
done

# Linked against one libmx.so, run against another: nothing of the build's
# libraries is baked in.
cp "$src/plugins/k__vfir.m" "$src/plugins/k__rsum.m" "$work/dist/"
"$here/octave/run_in_octave.sh" mexa64 "$work/dist" "$here/octave/smoke_test.m" "$standin" \
  || failed=1
exit $failed
