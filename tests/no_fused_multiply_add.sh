#!/bin/sh
# A cross platform's code as built: none of the fused multiply-add
# instructions of its line in the build description (each product must be
# rounded before it is added), and, if the line names the platform's vector
# multiply, the vector path in the plug-in that the compiler's target chose
# the platform for, as the Octave package and build_with_mex.m build it.
# The disassembler is the line's too.
#   no_fused_multiply_add.sh <platform> <plug-in> <file>...
set -eu
facts=$(dirname "$0")/../scripts/platform_facts.sh
platform=$1
plugin=$2
shift 2
objdump=$("$facts" objdump "$platform")
fused=$("$facts" fused "$platform")
vector=$("$facts" vector "$platform")
[ -n "$objdump" ] && [ -n "$fused" ] || { echo "the line of $platform names no objdump= or fused="; exit 2; }
status=0
for file in "$plugin" "$@"; do
  found=$("$objdump" -d "$file" | grep -E "[[:space:]]($fused)[[:space:]]" || true)
  if [ -n "$found" ]; then
    echo "$file has fused multiply-adds:"
    printf '%s\n' "$found" | head -20
    status=1
  fi
done
if [ -n "$vector" ] && ! "$objdump" -d "$plugin" | grep -qE "[[:space:]]($vector)"; then
  echo "$plugin has no vector multiply ($vector): the platform's vector path is not in it"
  status=1
fi
exit $status
