#!/usr/bin/env bash
# Builds both plug-ins with build_with_mex.m in octave-cli (whose mex command
# is mkoctfile --mex) into a fresh folder, checks what the script reports
# (no compiler warning among it, and each compile command that its option -v
# prints against the build description: tests/build_description/
# real_commands.py), and runs the host test scripts against the files it
# built.  mkoctfile's own flags are given a C++ standard older than the
# kernels' (as MATLAB's mex gives -std=c++11 and Microsoft's compiler
# defaults to C++14), another optimisation level and contraction: the
# script's options must override them.
#   mex_script_test.sh SOURCE_DIR
set -euo pipefail
src=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
built=$work/dist/octave
mkdir -p "$work/dist"
# Octave's and the compiler's files (home, temporary objects) stay in the
# test's folder too.
mkdir "$work/home" "$work/tmp"
export HOME=$work/home TMPDIR=$work/tmp

(cd "$src" && CXXFLAGS="$(mkoctfile -p CXXFLAGS) -std=c++14 -O3 -ffp-contract=fast" \
   octave-cli --norc --no-history --quiet --eval "f = build_with_mex('$built', '-v'); disp(f)") \
   > "$work/report.txt" 2>&1 \
  || { cat "$work/report.txt"; echo "FAIL: build_with_mex failed"; exit 1; }
cat "$work/report.txt"
failed=0
/usr/bin/python3 "$here/../build_description/real_commands.py" "build_with_mex in Octave" "$src" \
  "$work/report.txt" || failed=1
! grep -qi "warning" "$work/report.txt" || { echo "FAIL: building gave a warning"; failed=1; }
[ -z "$(ls -A "$work/tmp")" ] || { echo "FAIL: the object files are left in $(ls -A "$work/tmp")"; failed=1; }
[ "$(tail -n 1 "$work/report.txt")" = "$built" ] || { echo "FAIL: the folder returned is not $built"; failed=1; }
grep -qF "addpath('$built')" "$work/report.txt" || { echo "FAIL: no addpath line for $built"; failed=1; }
expected=$( (printf '%s\n' k__rsum.m k__rsum.mex k__vfir.m k__vfir.mex
             cd "$src/wrappers" && find . -type f -name '*.m' -printf '%P\n') | LC_ALL=C sort)
held=$(cd "$built" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[ "$held" = "$expected" ] || { echo "FAIL: the folder holds $(echo $held)"; failed=1; }
for name in k__vfir k__rsum; do
  cmp -s "$src/plugins/$name.m" "$built/$name.m" || { echo "FAIL: $name.m is not the help text"; failed=1; }
done

# Any option but -v is refused before anything is made.
(cd "$src" && octave-cli --norc --no-history --quiet \
   --eval "try, build_with_mex('$work/refused', '-O3'); catch e, disp(e.message); end") \
  > "$work/refused.txt" 2>&1
grep -qxF "build_with_mex: the only option after the folder is '-v'." "$work/refused.txt" \
  && [ ! -e "$work/refused" ] \
  || { cat "$work/refused.txt"; echo "FAIL: build_with_mex took an option other than -v"; failed=1; }

for name in k__vfir k__rsum wrappers vfir_layer runsum; do
  "$here/run_in_octave.sh" octave "$work/dist" "$here/test_$name.m" || failed=1
done
exit $failed
