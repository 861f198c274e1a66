#!/usr/bin/env python3
"""Checks that every relative link of the given Markdown pages resolves.

usage: document_links.py TOP [PAGE_OR_FOLDER ...]

Each PAGE (a folder stands for the .md files directly in it; none given:
every .md file under TOP) is read as Markdown.  Each link or image target
that is not a URL must name a file inside TOP, relative to the page, and a
"#fragment" on a page (the page itself or another .md page) must be the
anchor of one of its headings, as the usual renderers form it.  Links in
code (fenced blocks, `spans`) are text, not links.  Run on the sources and
on the unpacked archive, whose README must not send a reader to a file the
archive lacks.
"""
import re
import sys
from pathlib import Path

LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
URL = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")


def prose_lines(text):
    """The numbered lines outside fenced code blocks."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith(("```", "~~~")):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def anchors(text):
    """The anchors of a page's headings: lower case, punctuation dropped,
    blanks made hyphens, a repeated one numbered -1, -2, ..."""
    seen, found = {}, set()
    for _, line in prose_lines(text):
        m = re.match(r"#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not m:
            continue
        title = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", m.group(1)).replace("`", "")
        slug = re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        found.add(slug if count == 0 else f"{slug}-{count}")
    return found


def pages(top, names):
    if not names:
        return sorted(top.rglob("*.md"))
    found = []
    for name in names:
        path = top / name
        found += sorted(path.glob("*.md")) if path.is_dir() else [path]
    return found


def check_page(top, page, anchor_cache):
    failures = []
    text = page.read_text()
    where = page.relative_to(top)
    for number, line in prose_lines(text):
        for target in LINK.findall(re.sub(r"`[^`]*`", "``", line)):
            if URL.match(target):
                continue
            path_part, _, fragment = target.partition("#")
            destination = (page.parent / path_part).resolve() if path_part else page.resolve()
            if top.resolve() not in destination.parents and destination != top.resolve():
                failures.append(f"{where}:{number}: {target} leads out of {top}")
                continue
            if not destination.exists():
                failures.append(f"{where}:{number}: {target}: no such file")
                continue
            if fragment and destination.suffix == ".md":
                if destination not in anchor_cache:
                    anchor_cache[destination] = anchors(destination.read_text())
                if fragment not in anchor_cache[destination]:
                    failures.append(f"{where}:{number}: {target}: no heading makes #{fragment}")
    return failures


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    top = Path(argv[1])
    checked = pages(top, argv[2:])
    failures, cache = [], {}
    for page in checked:
        if not page.is_file():
            failures.append(f"{page}: no such page")
            continue
        failures += check_page(top, page, cache)
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(checked)} pages checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
