#!/usr/bin/env bash
# Installs the Debian packages the project needs.  Usage: scripts/setup.sh [linux|windows|all]
#   linux   : compilers, CMake, GoogleTest, Octave with its headers and
#             mkoctfile (the package and mex builds) and its parallel package,
#             readelf, iproute2 (the cluster test's own loopback), and the
#             Python package's build and tests (the interpreter's headers,
#             NumPy, setuptools, wheel, build, pip, pytest, hypothesis, SciPy
#             for the Octave fixture, dask and distributed for vfir_rsum.dask)
#   all     : the above plus the i686 and x86-64 mingw-w64 cross toolchains,
#             Wine (32-bit and 64-bit), pefile, clang sanitizer runtimes (and
#             llvm-cov for the recorded fuzz campaigns), Google Benchmark and
#             bottleneck and pandas (the Python benchmark's yardsticks),
#             gnuplot with the fonts Octave draws with (for the README figure),
#             qemu's user-mode emulators (the plug-ins on other x86-64
#             processor models and on the cross platforms), the cross
#             toolchain and sysroot of every cross platform (the packages=
#             of its line in build_description.mk), and clang 14 with its own headers,
#             lld 14's Mach-O linker ld64.lld-14, llvm-objdump-14 and macholib
#             (the macOS plug-ins, built and checked here)
# Runs apt-get directly as root, through sudo otherwise, and else prints the
# command to run and stops.
set -euo pipefail

what=${1:-all}
linux_pkgs=(g++ cmake ninja-build make libgtest-dev octave octave-dev octave-parallel
            python3 binutils file zip unzip iproute2
            python3-dev python3-numpy python3-setuptools python3-wheel python3-build python3-pip
            python3-pytest python3-hypothesis python3-scipy python3-dask python3-distributed)
extra_pkgs=(g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64
            binutils-mingw-w64-x86-64 wine wine32 wine64 python3-pefile
            clang libclang-rt-14-dev llvm libbenchmark-dev valgrind gnuplot-nox fonts-freefont-otf
            qemu-user clang-14 libclang-common-14-dev lld-14 llvm-14 python3-macholib
            python3-bottleneck python3-pandas)
# Each cross platform's toolchain, as its line names it.
while read -r _ packages; do
  IFS=, read -r -a cross_pkgs <<< "$packages"
  extra_pkgs+=("${cross_pkgs[@]}")
done < <("$(dirname "$0")/platform_facts.sh" packages)
case "$what" in
  linux) pkgs=("${linux_pkgs[@]}"); need_i386=0 ;;
  all|windows) pkgs=("${linux_pkgs[@]}" "${extra_pkgs[@]}"); need_i386=1 ;;
  *) echo "usage: $0 [linux|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  # wine32 is an i386 package: ask for it with its architecture.
  q=$p; [ "$p" = wine32 ] && q=wine32:i386
  dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q 'install ok installed' || missing+=("$q")
done
i386_missing=0
if [ "$need_i386" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then i386_missing=1; fi
[ ${#missing[@]} -eq 0 ] && [ $i386_missing = 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then sudo=()
elif command -v sudo >/dev/null 2>&1; then sudo=(sudo)
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  [ $i386_missing = 1 ] && echo "  dpkg --add-architecture i386" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
[ $i386_missing = 1 ] && "${sudo[@]}" dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
