"""The real compile commands of one route against the build description.

    real_commands.py ROUTE SOURCE_DIR COMMANDS [--deliverable] [--drop=WORD]...
                     [--compiled-in DIR]

COMMANDS holds the route's commands, one a line, as the route runs them (a
line may chain several with &&; the ones that compile a source of the
plug-ins, from kernels/ or plugins/, with -c are read).  Each compilation's target is what its compiler, with the command's
own --target, reports for -dumpmachine; the description's plan for that
target (plan.cmake: each source's options, with what the packaged
deliverables add where --deliverable says so, less the words --drop names,
which the route leaves out on purpose) is what the command must carry:

- every planned source of the target is compiled, and nothing else;
- the command holds the description's options in their order;
- from the description's first option on, none of them comes twice (a
  route that gives a source its own option twice, say);
- what decides the arithmetic and the speed comes out as documented,
  whatever the route adds before or after the description's options:
  the last optimisation level is -O2 (the level the kernels are tuned and
  measured at, docs/speed.md), the last -ffp-contract is off (no product
  and sum fused into one multiply-add), and no option of the fast-math
  family appears at all.

The commands name the sources under SOURCE_DIR, or under DIR (a copy of
the sources: the Octave package's src/).  It prints, for each target, the words the route adds to the description's
(the host's flags); a failure names the command.
"""
import argparse
import collections
import os
import re
import shlex
import subprocess
import sys

# The documented outcome, the last word of each kind in the command.
LAST_WORD = (
    ("optimisation level", re.compile(r"-O.*"), "-O2"),
    ("contraction", re.compile(r"-ffp-contract=.*"), "-ffp-contract=off"),
)
# Options that let the compiler change results (reassociate, assume no NaN,
# Inf or signed zero, take reciprocals): none may appear, even where the
# description's later -fno-fast-math undoes it in the compilation, since the
# host's flags come to the link too, where GCC adds for -ffast-math the
# start file that flushes subnormals to zero in the whole process.
FAST_MATH = re.compile(
    r"-(Ofast|ffast-math|funsafe-math-optimizations|fassociative-math|freciprocal-math"
    r"|ffinite-math-only|fno-signed-zeros|fcx-limited-range|fapprox-func|ffp-model=fast)")
# Words of a compilation that name files rather than options.
WITH_FILE = {"-o", "-MF", "-MT", "-MQ", "-isystem", "-include"}


def compilations(lines, root):
    """(command, compiler words, source relative to root, option words)."""
    for line in lines:
        for part in line.split("&&"):
            words = shlex.split(part)
            if "-c" not in words or words[0] == "cd":
                continue
            source, options, skip = None, [], False
            for word in words[1:]:
                if skip:
                    skip = False
                    continue
                if word in WITH_FILE:
                    skip = True
                elif word.endswith(".cpp") and not word.startswith("-"):
                    source = os.path.relpath(word, root) if os.path.isabs(word) else word
                elif word != "-c" and not word.startswith("-I"):
                    options.append(word)
            if source is None or not source.startswith(("kernels/", "plugins/")):
                continue
            compiler = [words[0]] + [w for w in options if w.startswith("--target=")]
            yield part.strip(), tuple(compiler), source, options


def plan(root, target, deliverable, drops):
    """{(plug-in, source): option words} of the description for target."""
    command = ["cmake", "-DFAMILY=GNU", "-DTARGET=" + target]
    if deliverable:
        command.append("-DDELIVERABLE=ON")
    command += ["-P", os.path.join(root, "tests/build_description/plan.cmake")]
    text = subprocess.run(command, check=True, capture_output=True, text=True).stderr
    planned = {}
    for line in text.splitlines():
        head, options, _ = line.split(" : ")
        plugin, source = head.split()
        planned[(plugin, source)] = [w for w in options.split() if w not in drops]
    return planned


def in_order(wanted, words):
    """The positions of wanted in words as a subsequence, else None."""
    positions, k = [], 0
    for w in wanted:
        while k < len(words) and words[k] != w:
            k += 1
        if k == len(words):
            return None
        positions.append(k)
        k += 1
    return positions


def check(command, options, wanted):
    """The faults of one compilation's options against its planned options."""
    faults = []
    positions = in_order(wanted, options)
    if positions is None:
        missing = [w for w in wanted if w not in options]
        faults.append("lacks or reorders the description's options"
                      + (" (lacks %s)" % " ".join(missing) if missing else ""))
    else:
        after = collections.Counter(options[positions[0]:]) if positions else {}
        twice = sorted(w for w in set(wanted) if after[w] > wanted.count(w))
        if twice:
            faults.append("gives %s more than once" % " ".join(twice))
    for name, kind, expected in LAST_WORD:
        last = [w for w in options if kind.fullmatch(w)][-1:]
        if last != [expected]:
            faults.append("%s: %s, not %s" % (name, last[0] if last else "none", expected))
    fast = [w for w in options if FAST_MATH.match(w)]
    if fast:
        faults.append("fast-math: %s" % " ".join(fast))
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("route")
    parser.add_argument("root")
    parser.add_argument("commands")
    parser.add_argument("--deliverable", action="store_true")
    parser.add_argument("--drop", action="append", default=[])
    parser.add_argument("--compiled-in")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    with open(args.commands) as f:
        found = list(compilations(f.read().splitlines(),
                                  os.path.realpath(args.compiled_in or root)))
    if not found:
        print("FAIL: %s: no compilation among the commands" % args.route)
        return 1

    by_compiler = collections.defaultdict(list)
    for item in found:
        by_compiler[item[1]].append(item)
    failed = False
    for compiler, items in by_compiler.items():
        target = subprocess.run(list(compiler) + ["-dumpmachine"], check=True,
                                capture_output=True, text=True).stdout.strip()
        planned = plan(root, target, args.deliverable, args.drop)
        options_of = {source: options for (_, source), options in planned.items()}
        compiled = {source for _, _, source, _ in items}
        for source in sorted(set(options_of) - compiled):
            print("FAIL: %s, %s: %s is not compiled" % (args.route, target, source))
            failed = True
        added = collections.Counter()
        for command, _, source, options in items:
            if source not in options_of:
                print("FAIL: %s, %s: compiles %s, which the description does not plan\n  %s"
                      % (args.route, target, source, command))
                failed = True
                continue
            wanted = options_of[source]
            for fault in check(command, options, wanted):
                print("FAIL: %s, %s, %s: %s\n  %s" % (args.route, target, source, fault, command))
                failed = True
            # The route's own words: all but the description's, taken from
            # the end (where they win).
            rest = list(reversed(options))
            for w in wanted:
                if w in rest:
                    rest.remove(w)
            added.update(set(rest))
        print("%s, %s: %d compilations; the route adds %s" % (
            args.route, target, len(items),
            " ".join(sorted(added)) or "nothing"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
