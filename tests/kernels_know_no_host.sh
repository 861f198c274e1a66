#!/usr/bin/env bash
# The kernels take plain pointers and integers: no file under kernels/ may
# name the host's array type or any host function.
if grep -rnE '\bmx[A-Z][A-Za-z]*|\bmex[A-Z][A-Za-z]*|mexapi\.h' "$1/kernels"; then
  echo "kernels/ names the host (lines above)"
  exit 1
fi
echo "kernels/ is free of the host"
