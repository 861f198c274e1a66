# How both plug-ins are compiled, for every route: the CMake builds
# (cmake/BuildDescription.cmake), build_with_mex.m and the Octave package's
# Makefile (which includes this file) all read it, so it keeps to the part
# of make's syntax that the other two read as well.  A line is empty, a
# comment (from #), or NAME = WORDS, the words separated by spaces; no line
# continues onto the next and no value refers to another.  Paths are
# relative to the project root.

# Each plug-in's gateway and the kernel sources that every platform compiles.
PLUGINS = k__vfir k__rsum
k__vfir_SOURCES = plugins/k__vfir.cpp kernels/vfir.cpp
k__rsum_SOURCES = plugins/k__rsum.cpp kernels/rsum.cpp
INCLUDES = kernels plugins

# The compile options of every route, by compiler family: C++17, -O2 (the
# level the kernels are tuned and measured at, which the tests hold every
# route's real commands to), IEEE double with every product and sum rounded
# as written (no contraction into a fused multiply-add, no fast-math), and
# the warnings the code is kept free of.
# (Microsoft's compiler needs no contraction option: the portable platform,
# the one it takes, turns contraction off with a pragma.)
GCC_OPTIONS = -std=c++17 -O2 -ffp-contract=off -fno-fast-math -Wall -Wextra -Wconversion -Wno-sign-conversion
MSVC_OPTIONS = /std:c++17 /O2 /fp:precise

# What the packaged deliverables add (the CMake builds, which link without
# the C or C++ run-time): no exceptions or RTTI of their own, no stack
# protector, no loops turned into memset or memcpy calls.
GCC_DELIVERABLE_OPTIONS = -fno-exceptions -fno-rtti -fno-stack-protector -fno-tree-loop-distribute-patterns

# The platforms, one line each: <platform>_PLATFORM = the targets it
# serves, its sources (the words ending in .cpp) and, for a platform that
# the tests cross-build and run under emulation, its facts (the words
# FACT=VALUE, below).  A target is what the compiler reports for
# "-dumpmachine" (GCC and clang) or msvc (Microsoft's compiler); a pattern's
# % stands for any text, as in make.  A target that no platform names takes
# DEFAULT_PLATFORM; two platforms that name one target are an error.  A
# platform source goes into the plug-in whose kernel begins its file name
# (vfir..., rsum...); the platform's folder, kernels/platform/<platform>/,
# joins the include path.  A platform without targets and sources has no
# folder yet: its triple takes DEFAULT_PLATFORM, and its line holds only its
# facts until its folder comes, with the targets and sources on the line.
#
# The facts of a cross platform, which its cross-built tests
# (tests/other_hosts.cmake, tests/cross/), its toolchain
# (cmake/CrossToolchain.cmake), the check of its code
# (tests/no_fused_multiply_add.sh), the check of the readers
# (tests/build_description/readers_agree.sh) and scripts/setup.sh take:
#   triple=   the target of its GCC and of clang's --target
#   gcc=      its GCC C++ cross compiler; clang=  clang's C++ driver
#   sysroot=  the cross sysroot, for the linker and for qemu's -L
#   qemu=     qemu's user-mode emulator of the architecture
#   packages= the Debian packages of the cross toolchain, comma-separated
#   objdump=  the disassembler of the architecture
#   fused=    the fused multiply-add mnemonics, an extended regular
#             expression (none may appear in the code built)
#   vector=   an extended regular expression for a two-lane double multiply
#             as the disassembler prints it (the platform's vector path is
#             in the plug-in); only with a vector path
#   nan=      the sign of the default NaN the processor creates (positive or
#             negative), the rule its bits are compared with the .mexa64's
#             under
DEFAULT_PLATFORM = portable
x86_64_PLATFORM = x86_64-% kernels/platform/x86_64/vfir_fast.cpp kernels/platform/x86_64/vfir_sse2.cpp kernels/platform/x86_64/vfir_avx2.cpp kernels/rsum_registers.cpp
aarch64_PLATFORM = aarch64-% arm64-% kernels/vfir_vector_paths.cpp kernels/rsum_registers.cpp triple=aarch64-linux-gnu gcc=aarch64-linux-gnu-g++ clang=clang++ sysroot=/usr/aarch64-linux-gnu qemu=qemu-aarch64 packages=g++-aarch64-linux-gnu,libc6-dev-arm64-cross objdump=aarch64-linux-gnu-objdump fused=fmla|fmls|fmadd|fmsub|fnmadd|fnmsub vector=fmul[[:space:]]+v[0-9]+[.]2d nan=positive
x87_PLATFORM = i686-w64-mingw32 i686-w64-windows-gnu kernels/platform/x87/vfir_paths.cpp kernels/platform/x87/rsum_paths.cpp
portable_PLATFORM = kernels/platform/portable/vfir_fast.cpp kernels/rsum_registers.cpp
ppc64le_PLATFORM = powerpc64le-% kernels/vfir_vector_paths.cpp kernels/rsum_registers.cpp triple=powerpc64le-linux-gnu gcc=powerpc64le-linux-gnu-g++ clang=clang++ sysroot=/usr/powerpc64le-linux-gnu qemu=qemu-ppc64le packages=g++-powerpc64le-linux-gnu,libc6-dev-ppc64el-cross objdump=powerpc64le-linux-gnu-objdump fused=fn?m(add|sub)s?[.]?|x[sv]n?m(add|sub)[am]?[sdq]po?|vn?m(add|sub)fp vector=xvmuldp nan=positive

# Further options, in the family of the compilers that use them:
# <platform>_OPTIONS for each source of a platform, <target>_OPTIONS for
# each source built for a target, <source>_OPTIONS for one source.
#
# The x87 platform does all floating point on the x87 unit (no SSE, so no
# SSE arithmetic can creep in).
x87_OPTIONS = -march=i686 -mtune=generic -mfpmath=387 -mno-sse -mno-mmx
# GCC for 64-bit Windows assumes the 16-byte stack alignment of the Windows
# ABI and cannot realign the stack for a 32-byte AVX spill (GCC bug 54412),
# yet spills with aligned moves: the assembler turns every aligned vector
# move into an unaligned one (binutils 2.38 or later).  Clang names this
# target x86_64-w64-windows-gnu and realigns the stack itself.
x86_64-w64-mingw32_OPTIONS = -Wa,-muse-unaligned-vector-move
# The AVX2 blocks are compiled for AVX2 as a whole; nothing of them runs
# before the processor check (kernels/platform/x86_64/vector_bodies.hpp).
kernels/platform/x86_64/vfir_avx2.cpp_OPTIONS = -mavx2
