#!/usr/bin/env bash
# Runs one host test script as run_in_octave.sh does, with octave-cli under
# valgrind memcheck; any memcheck error fails the run.  Same arguments:
#   run_under_valgrind.sh octave DIST TEST.m
#   run_under_valgrind.sh mexa64 DIST TEST.m STANDIN
# Leak checking is off: Octave keeps much of its memory to the end of the
# process, and the plug-ins allocate nothing, so a leak report could only be
# Octave's.  Errors (invalid reads and writes, jumps on uninitialised values,
# bad frees) are all reported; tests/octave/valgrind.supp, when present, holds
# the only suppressions, each explained there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
octave=$(command -v octave-cli)
shim=$(mktemp -d)
trap 'rm -rf "$shim"' EXIT

suppressions=()
[ -f "$here/valgrind.supp" ] && suppressions=(--suppressions="$here/valgrind.supp")

# run_in_octave.sh finds octave-cli on PATH: put a valgrind wrapper first.
cat > "$shim/octave-cli" <<WRAPPER
#!/bin/sh
exec valgrind --tool=memcheck --error-exitcode=99 --leak-check=no --track-origins=yes \
  --num-callers=40 ${suppressions[*]} "$octave" "\$@"
WRAPPER
chmod +x "$shim/octave-cli"
set +e
PATH="$shim:$PATH" "$here/run_in_octave.sh" "$@"
status=$?
set -e
[ $status = 99 ] && echo "valgrind memcheck reported errors (see above)" >&2
exit $status
