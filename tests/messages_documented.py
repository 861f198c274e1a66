#!/usr/bin/env python3
"""Checks that the users' documents quote the gateways' messages exactly.

usage: messages_documented.py SOURCE_DIR

Every string literal in plugins/<plugin>.cpp is a message the host may show.
Each must appear word for word in the plug-in's help text
(plugins/<plugin>.m) and in the guide's page of error messages
(docs/errors.md); and every quoted message headed by a plug-in's name in a
help text or a page of the guide must be one the gateways really give, so a
message renamed in a gateway cannot live on in the documents.

The messages with which Octave itself refuses a scalar argument that has no
scalar value are quoted in the help texts and the page of error messages
too, and each is one that the Octave tests of both plug-ins expect.  The
frames recipe of the guide's page on the plug-ins (docs/plugins.md) is,
line for line, the one in the help text of k__vfir, which the Octave tests
run.
"""
import re
import sys
from pathlib import Path

PLUGINS = ("k__vfir", "k__rsum")
HEADED = re.compile(r'"((?:K__VFIR|K_RSUM)\b[^"]*)"')
# Octave's own refusals of an empty array and of a cell as a scalar argument.
HOST_MESSAGES = (
    "invalid conversion from real matrix to real scalar",
    "octave_base_value::double_value (): wrong type argument 'cell'",
)
RECIPE_CALL = "k__vfir(o, x(from:to), bank, sel(from:to), S);"
ERRORS_PAGE = "docs/errors.md"
RECIPE_PAGE = "docs/plugins.md"


def guide_pages(root):
    """The pages of the guide in which a quoted message must be a real one:
    the README and every page of docs/."""
    return ["README.md"] + sorted(str(p.relative_to(root)) for p in (root / "docs").glob("*.md"))


def string_literals(source):
    """The string literals of a C++ source, adjacent ones joined, comments
    and preprocessor lines skipped."""
    source = "\n".join("" if line.lstrip().startswith("#") else line
                        for line in source.splitlines())
    literals, i, n = [], 0, len(source)
    pending = None  # whether the last token was a literal, to join the next
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            i = source.index("*/", i) + 2
        elif c == "'":
            i = re.compile(r"'(?:[^'\\]|\\.)*'").match(source, i).end()
            pending = None
        elif c == '"':
            m = re.compile(r'"((?:[^"\\]|\\.)*)"').match(source, i)
            if re.search(r"\bextern\s*$", source[:i]):  # extern "C": a linkage, not a text
                i = m.end()
                continue
            text = m.group(1).encode().decode("unicode_escape")
            if pending:
                literals[-1] += text
            else:
                literals.append(text)
            pending = True
            i = m.end()
        elif c.isspace():
            i += 1
        else:
            pending = None
            i += 1
    return literals


def prose(text, comment_leader=None):
    """The text with line breaks and runs of blanks made single spaces (and,
    for a help file, the comment leaders removed)."""
    if comment_leader:
        text = "\n".join(line.lstrip().lstrip(comment_leader) for line in text.splitlines())
    return " ".join(text.split())


def frames_recipes(page, help_text):
    """The page's fenced block holding the frames call, and the help text's
    code from "M = numel(x);" to "end", each as a list of stripped lines."""
    blocks = re.findall(r"```matlab\n(.*?)```", page, re.S)
    page_recipe = next((b.strip().splitlines() for b in blocks if RECIPE_CALL in b), None)
    lines = [line.lstrip().lstrip("%").strip() for line in help_text.splitlines()]
    help_recipe = None
    if "M = numel(x);  K = size(bank, 2);" in lines:
        start = lines.index("M = numel(x);  K = size(bank, 2);")
        end = lines.index("end", start)
        help_recipe = lines[start:end + 1]
    strip = lambda recipe: recipe and [line.strip() for line in recipe]
    return strip(page_recipe), strip(help_recipe)


def main(root):
    root = Path(root)
    errors = prose((root / ERRORS_PAGE).read_text())
    failures = []
    everything = set()
    helps = {}
    for plugin in PLUGINS:
        messages = string_literals((root / "plugins" / f"{plugin}.cpp").read_text())
        if len(messages) < 2:
            failures.append(f"plugins/{plugin}.cpp: found only {messages}")
        everything.update(messages)
        helps[plugin] = prose((root / "plugins" / f"{plugin}.m").read_text(), "%")
        for message in messages:
            if f'"{message}"' not in helps[plugin]:
                failures.append(f'help {plugin} does not quote "{message}"')
            if f'"{message}"' not in errors:
                failures.append(f'{ERRORS_PAGE} does not quote "{message}"')
    documents = [(ERRORS_PAGE, errors)] + [(f"help {p}", t) for p, t in helps.items()]
    guide = [(page, prose((root / page).read_text())) for page in guide_pages(root)]
    for where, text in documents + guide:
        for quoted in HEADED.findall(text):
            if quoted not in everything:
                failures.append(f'{where} quotes "{quoted}", which no gateway gives')
    for message in HOST_MESSAGES:
        for where, text in documents:
            if f'"{message}"' not in text:
                failures.append(f'{where} does not quote Octave\'s "{message}"')
        for plugin in PLUGINS:
            test = (root / "tests" / "octave" / f"test_{plugin}.m").read_text()
            if "'" + message.replace("'", "''") + "'" not in test:
                failures.append(f'tests/octave/test_{plugin}.m does not expect "{message}"')
    page_recipe, help_recipe = frames_recipes((root / RECIPE_PAGE).read_text(),
                                              (root / "plugins" / "k__vfir.m").read_text())
    if not page_recipe or not help_recipe:
        failures.append(f"no frames recipe found in {RECIPE_PAGE} or in help k__vfir")
    elif page_recipe != help_recipe:
        line = next((r, h) for r, h in zip(page_recipe + [""], help_recipe + [""]) if r != h)
        failures.append(f'the frames recipes differ: {RECIPE_PAGE} "{line[0]}", help k__vfir "{line[1]}"')
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(everything)} messages checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
