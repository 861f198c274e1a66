#!/usr/bin/env python3
"""The link check of document_links.py on small pages, one case a row: the
page's text and the failure it must give (None: it must pass).  Each case
is a folder of its own under a temporary one, holding the page, a figure
and a second page with two headings."""
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import document_links  # noqa: E402

OTHER = "# Other page\n\n## Another host: MATLAB, `k__vfir` & more\n\n## Notes\n\n## Notes\n"
CASES = [
    # page text                                         the failure it must give
    ("![figure](docs/figure.png)",                          None),
    ("[other](docs/other.md)",                              None),
    ("[a heading](docs/other.md#another-host-matlab-k__vfir--more)", None),
    ("[the second of two](docs/other.md#notes-1)",          None),
    ("# Title\n\n[here](#title)",                           None),
    ("[site](https://example.org/missing.md)",              None),
    ("`[code](missing.md)` and\n```\n[fenced](missing.md)\n```", None),
    ("![figure](docs/figure_cost.png)",                     "docs/figure_cost.png: no such file"),
    ("[gone](docs/gone.md)",                                "docs/gone.md: no such file"),
    ("[bad anchor](docs/other.md#quick-start)",             "no heading makes #quick-start"),
    ("[third](docs/other.md#notes-2)",                      "no heading makes #notes-2"),
    ("# Title\n\n[here](#titles)",                          "no heading makes #titles"),
    ("[out](../outside.md)",                                "leads out of"),
]


def main():
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        (Path(work) / "outside.md").write_text("# Outside\n")
        for number, (text, expected) in enumerate(CASES):
            top = Path(work) / f"case{number}"
            (top / "docs").mkdir(parents=True)
            (top / "docs" / "figure.png").write_bytes(b"")
            (top / "docs" / "other.md").write_text(OTHER)
            (top / "README.md").write_text(text + "\n")
            failures = document_links.check_page(top, top / "README.md", {})
            if expected is None:
                good = not failures
            else:
                good = len(failures) == 1 and expected in failures[0]
            if not good:
                print(f"FAIL {text!r}: expected {expected or 'no failure'}, got {failures}")
                failed += 1
    print(f"{len(CASES)} cases, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
