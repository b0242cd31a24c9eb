#!/usr/bin/env python3
"""tools/check-links: the README's and docs/'s relative links lead somewhere, and the
checker itself tells a broken file or heading from a good link and from code.

    links_test.py SOURCE_DIR
"""
import importlib.machinery
import os
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                             os.path.join(os.path.dirname(__file__), "..", ".."))
checker = importlib.machinery.SourceFileLoader(
    "check_links", os.path.join(SOURCE_DIR, "tools", "check-links")).load_module()

# A page that links into docs/; each case a line of the README and whether it is broken.
GUIDE = "# Guide\n\n## Running it on QEMU\n\n## Reliability (`tests/x/`)\n\n## Notes\n\n## Notes\n"
CASES = [
    ("[guide](docs/guide.md)", None),
    ("![shot](docs/shot.png)", None),
    ("[folder](docs/)", None),
    ("[qemu](docs/guide.md#running-it-on-qemu)", None),
    ("[code in a heading](docs/guide.md#reliability-testsx)", None),
    ("[second of two](docs/guide.md#notes-1)", None),
    ("[here](#the-readme)", None),
    ("[site](https://example.org/missing.md)", None),
    ("`[in code](missing.md)`", None),
    ("[gone](docs/missing.md)", "no such file"),
    ("![gone](docs/missing.png)", "no such file"),
    ("[bad heading](docs/guide.md#running-it-in-qemu)", "no such heading"),
    ("[third of two](docs/guide.md#notes-2)", "no such heading"),
    ("[here](#nowhere)", "no such heading"),
]


class CheckLinks(unittest.TestCase):
    def test_the_projects_pages_have_no_broken_link(self):
        broken = [(os.path.relpath(page, SOURCE_DIR), fault)
                  for page in checker.pages(SOURCE_DIR) for fault in checker.broken_links(page)]
        self.assertEqual(broken, [])

    def test_each_link_is_judged_on_its_own(self):
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "guide.md"), "w") as page:
                page.write(GUIDE)
            open(os.path.join(root, "docs", "shot.png"), "wb").close()
            readme = os.path.join(root, "README.md")
            for line, reason in CASES:
                with self.subTest(line=line):
                    with open(readme, "w") as page:
                        page.write(f"# The README\n\n{line}\n")
                    faults = [fault[2] for fault in checker.broken_links(readme)]
                    self.assertEqual(faults, [reason] if reason else [])

    def test_code_blocks_are_not_links(self):
        text = "Text.\n\n    [indented](missing.md)\n\n```\n[fenced](missing.md)\n```\n"
        with tempfile.TemporaryDirectory() as root:
            readme = os.path.join(root, "README.md")
            with open(readme, "w") as page:
                page.write(text + "[real](missing.md)\n")
            self.assertEqual([fault[:2] for fault in checker.broken_links(readme)],
                             [(8, "missing.md")])


if __name__ == "__main__":
    unittest.main()
