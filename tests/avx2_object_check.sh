#!/bin/sh
# An AVX2 object, compiled for AVX2 as a whole: every function it defines
# is its own (local) but the entries of vector_bodies.hpp, which the SSE2
# code calls after the processor check, so the linker cannot pick an AVX2
# copy of a shared inline function for code that runs before it.  The
# deliverable's object has the one entry avx2Body and none of the blocks
# and hooks only the tests and the benchmark use; a test build's object
# may have those too.
#   avx2_object_check.sh deliverable|test "<object>;<object>;..."
set -eu
kind=$1
object=$(printf '%s\n' "$2" | tr ';' '\n' | grep '/vfir_avx2\.cpp\.o$')
[ -n "$object" ] || { echo "no vfir_avx2 object among $2"; exit 1; }
entries='vfir_x86_64::avx2Body(VfirCall const&, long&, long)'
if [ "$kind" = test ]; then
  entries="$entries
vfir_x86_64::avx2LoadsBlock(VfirCall const&, long)
vfir_x86_64::avx2BlockAt(VfirCall const&, long, long, int*)
vfir_x86_64::avx2SelectorLanes(double const*, int, unsigned long*, long*)"
fi
status=0
# Defined global symbols but the personality routine's reference, which
# instrumented test builds emit (data, not code).
# (Each line of $entries is a pattern of its own to grep.)
extra=$(nm -C --defined-only "$object" |
  awk '$2 ~ /^[A-Z]$/ { $1 = ""; $2 = ""; print substr($0, 3) }' |
  grep -vxF -e 'DW.ref.__gxx_personality_v0' -e "$entries" || true)
if [ -n "$extra" ]; then
  echo "$object defines global symbols beyond its entries:"
  printf '%s\n' "$extra"
  status=1
fi
if ! nm -C --defined-only "$object" | grep -qF 'T vfir_x86_64::avx2Body('; then
  echo "$object does not define avx2Body"
  status=1
fi
if [ "$kind" = deliverable ] &&
   nm -C "$object" | grep -E 'loadsBlock|EachRowOf16|avx2BlockAt|avx2SelectorLanes'; then
  echo "$object holds blocks or hooks of the test builds"
  status=1
fi
exit $status
