"""The build description (build_description.mk) as the Python package's
build reads it, the way cmake/BuildDescription.cmake, build_with_mex.m and
the Octave package's Makefile do: the kernel sources of both plug-ins (their
gateways left out), the platform the compiler's target takes, its include
folder, and the options of the compiler's family, the platform, the target
and each source.  setup.py compiles what compile_plan gives;
tests/build_description/readers_agree.sh holds it to the other readers."""

import re
from pathlib import Path


def read_description(path):
    """The NAME = WORDS lines of the build description, as lists of words."""
    description = {}
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        match = re.match(r"^([^\s=:]+)\s*=\s*(.*)$", line)
        if not match:
            raise SystemExit(f"{path}:{number}: not NAME = WORDS: {line}")
        description[match.group(1)] = match.group(2).split()
    return description


def platform_of(description, target):
    """The platform whose target patterns (% for any text) match target."""
    matched = []
    for name, words in description.items():
        if not name.endswith("_PLATFORM") or name == "DEFAULT_PLATFORM":
            continue
        for pattern in words:
            # Sources, and the FACT=VALUE words of a cross platform's tests.
            if pattern.endswith(".cpp") or "=" in pattern:
                continue
            regex = "^" + ".*".join(re.escape(part) for part in pattern.split("%")) + "$"
            if re.match(regex, target):
                matched.append(name[: -len("_PLATFORM")])
                break
    if len(matched) > 1:
        raise SystemExit(f"build_description.mk: platforms {' '.join(matched)} all serve {target}")
    return matched[0] if matched else description["DEFAULT_PLATFORM"][0]


def kernel_sources(description, platform):
    """Both plug-ins' kernel sources on the platform, gateways left out, as
    (plug-in, source) pairs."""
    sources = []
    for plugin in description["PLUGINS"]:
        kernel = re.sub(r"^k__", "", plugin)
        own = description.get(f"{plugin}_SOURCES", []) + [
            source
            for source in description.get(f"{platform}_PLATFORM", [])
            if source.endswith(".cpp") and Path(source).name.startswith(kernel)
        ]
        sources += [(plugin, source) for source in own if not source.startswith("plugins/")]
    return sources


def compile_plan(description, family, target):
    """[(plug-in, source, its own options)], the options of every source, and the
    include folders (relative to the project root, the platform's last), for
    a compiler of the family (GCC, which stands for clang too, or MSVC)
    whose target is target."""
    platform = platform_of(description, target)
    options = (
        description.get(f"{family}_OPTIONS", [])
        + description.get(f"{platform}_OPTIONS", [])
        + description.get(f"{target}_OPTIONS", [])
    )
    folders = [f for f in description["INCLUDES"] if f != "plugins"]
    folders.append(f"kernels/platform/{platform}")
    sources = [(plugin, source, description.get(f"{source}_OPTIONS", []))
               for plugin, source in kernel_sources(description, platform)]
    return sources, options, folders


if __name__ == "__main__":
    # python3 build_description.py DESCRIPTION FAMILY TARGET: the plan as
    # tests/build_description/plan.cmake prints it, kernel sources only.
    import sys

    file, family, target = sys.argv[1:]
    plan_sources, plan_options, plan_folders = compile_plan(read_description(Path(file)), family,
                                                            target)
    for plugin, source, own in plan_sources:
        print(f"{plugin} {source} : {' '.join(plan_options + own)} : {' '.join(plan_folders)}")
