#!/bin/sh
# ARM64 code as built: no fused multiply-add or multiply-subtract anywhere
# (each product must be rounded before it is added), and the NEON path in
# the plug-in that the compiler's target chose the platform for, as the
# Octave package and build_with_mex.m build it: two-lane double multiplies.
#   no_fused_multiply_add.sh <objdump> <plug-in> <file>...
set -eu
objdump=$1
plugin=$2
shift 2
status=0
for file in "$plugin" "$@"; do
  fused=$("$objdump" -d "$file" | grep -E '[[:space:]](fmla|fmls|fmadd|fmsub|fnmadd|fnmsub)[[:space:]]' || true)
  if [ -n "$fused" ]; then
    echo "$file has fused multiply-adds:"
    printf '%s\n' "$fused" | head -20
    status=1
  fi
done
if ! "$objdump" -d "$plugin" | grep -qE '[[:space:]]fmul[[:space:]]+v[0-9]+\.2d'; then
  echo "$plugin has no two-lane NEON multiply: the NEON path is not in it"
  status=1
fi
exit $status
