#!/usr/bin/env python3
"""Checks that the shipped .m files use only syntax both hosts read.

usage: matlab_syntax_check.py SOURCE_DIR

The wrappers (wrappers/, with private/), the help texts (plugins/*.m), the
version and self-test functions and the folder help (packaging/*.m and
their templates *.m.in) and build_with_mex.m run in MATLAB as well as in
Octave, so their code may not
use what only Octave accepts: "!" and "!=" for not, "#" comments, "++",
"+=" and the like, double-quoted strings, the keywords endif, endfor,
endwhile, endfunction, endswitch, end_try_catch and unwind_protect, and
Octave-only functions such as printf.  Comments (after %) are prose and
are not checked; single-quoted strings are skipped.
"""
import re
import sys
from pathlib import Path

FORBIDDEN = [
    (re.compile(r"!"), '"!" (use ~)'),
    (re.compile(r"#"), '"#" (comments start with %)'),
    (re.compile(r'"'), "a double-quoted string (use single quotes)"),
    (re.compile(r"\+\+|--|[-+*/^|&]="), "an Octave assignment operator"),
    (re.compile(r"\b(endif|endfor|endwhile|endfunction|endswitch|end_try_catch|"
                r"unwind_protect\w*|do|until)\b"), "an Octave-only keyword"),
    (re.compile(r"\b(printf|puts|fputs|fdisp)\s*\("), "an Octave-only function"),
]
# A quote starts a string after these (otherwise it is a transpose).
STRING_START = re.compile(r"(^|[\s(\[{,;=])$")


def code_of(line):
    """The line without its comment and with its single-quoted strings
    blanked."""
    out, i, n = [], 0, len(line)
    while i < n:
        c = line[i]
        if c == "%":
            break
        if c == "'" and STRING_START.search("".join(out)):
            j = i + 1
            while j < n:
                if line[j] == "'" and j + 1 < n and line[j + 1] == "'":
                    j += 2
                elif line[j] == "'":
                    break
                else:
                    j += 1
            out.append("''")
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def main(root):
    root = Path(root)
    files = sorted((root / "wrappers").rglob("*.m")) + sorted((root / "plugins").glob("*.m"))
    files += sorted((root / "packaging").glob("*.m")) + sorted((root / "packaging").glob("*.m.in"))
    files.append(root / "build_with_mex.m")
    failures = []
    for path in files:
        for number, line in enumerate(path.read_text().splitlines(), 1):
            code = code_of(line)
            for pattern, what in FORBIDDEN:
                if pattern.search(code):
                    failures.append(f"{path.relative_to(root)}:{number}: {what}: {line.strip()}")
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(files)} files checked, {len(failures)} failures")
    return 1 if failures or len(files) < 6 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
