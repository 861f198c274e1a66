"""Builds vfir_rsum._kernels from the kernels and the build description.

What is compiled, and how, is read from build_description.mk, the one
description every build of the plug-ins follows: the kernel sources of both
plug-ins (their gateways left out), the platform the compiler's target takes
(what GCC or clang reports for -dumpmachine, or msvc), and the options of the
compiler's family, the platform, the target and each source.  Those options
come after the interpreter's own, so they decide: -O2, no contraction into
fused multiply-adds, no fast-math.  Paths of the build tree are mapped out of
the compiled code, so that the wheel is the same wherever it is built.

The project root is the folder holding build_description.mk: the parent of
this one in a checkout, this one in a source distribution (which copies the
kernels, the description and the version beside this file).
"""

import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from build_description import compile_plan, read_description  # noqa: E402
ROOT = HERE if (HERE / "build_description.mk").exists() else HERE.parent
DESCRIPTION = ROOT / "build_description.mk"
# What a source distribution carries from the project root.
ROOT_FILES = ["build_description.mk", "LICENSE", "packaging/VERSION"]
ROOT_FOLDERS = ["kernels"]


class BuildWithDescription(build_ext):
    """Compiles each kernel source with the description's options (its own
    last), the binding with the same family's options, and links them."""

    def compiler_target(self):
        if self.compiler.compiler_type == "msvc":
            return "MSVC", "msvc"
        compiler = self.compiler.compiler_so[0]
        target = subprocess.run(
            [compiler, "-dumpmachine"], check=True, capture_output=True, text=True
        ).stdout.strip()
        if not target or any(c.isspace() for c in target):
            raise SystemExit(f"{compiler} -dumpmachine names no target: {target!r}")
        return "GCC", target

    def up_to_date(self, ext):
        """Whether the built module is newer than every source and
        dependency (the compiler calls below would redo every object)."""
        built = Path(self.get_ext_fullpath(ext.name))
        if self.force or not built.exists():
            return False
        newest = max(Path(f).stat().st_mtime for f in ext.sources + ext.depends)
        return built.stat().st_mtime >= newest

    def build_extension(self, ext):
        if self.up_to_date(ext):
            print(f"{ext.name} is up to date")
            return
        family, target = self.compiler_target()
        sources, options, folders = compile_plan(read_description(DESCRIPTION), family, target)
        if family == "GCC":
            build = Path(self.build_temp).resolve()
            options += [f"-ffile-prefix-map={ROOT}=.", f"-ffile-prefix-map={build}=build"]
            if HERE != ROOT:
                options.append(f"-ffile-prefix-map={HERE}=python")
        includes = [str(ROOT / f) for f in folders] + [str(HERE / "src")]
        objects = []
        for _, source, own in sources:
            objects += self.compiler.compile(
                [str(ROOT / source)],
                output_dir=self.build_temp,
                include_dirs=includes,
                extra_postargs=options + own,
                depends=[str(DESCRIPTION)],
            )
        ext.include_dirs = includes
        ext.extra_compile_args = options
        ext.extra_objects = objects
        super().build_extension(ext)


class SdistWithKernels(sdist):
    """A source distribution that builds on its own: the kernels, the build
    description and the version beside setup.py."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        if ROOT == HERE:
            return
        for name in ROOT_FILES:
            (Path(base_dir) / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(ROOT / name, Path(base_dir) / name)
        for name in ROOT_FOLDERS:
            shutil.copytree(ROOT / name, Path(base_dir) / name, dirs_exist_ok=True)


setup(
    version=(ROOT / "packaging" / "VERSION").read_text().strip(),
    ext_modules=[
        Extension(
            "vfir_rsum._kernels",
            sources=["src/binding.cpp", "src/runsum_layer.cpp"],
            # Every kernel file and the description: a change to any of
            # them rebuilds the module.
            depends=["src/runsum_layer.hpp", "setup.py", str(DESCRIPTION)]
            + sorted(str(f) for f in (ROOT / "kernels").rglob("*") if f.is_file()),
        )
    ],
    cmdclass={"build_ext": BuildWithDescription, "sdist": SdistWithKernels},
)
