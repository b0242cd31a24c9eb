#!/usr/bin/env python3
"""tools/check-waits: a list of waits with a name the program lacks, or without a
function that calls the wait, fails the link; a list that matches passes it. A
stand-in linker prints what emscripten's link prints for each case.

    check_waits_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                             os.path.join(os.path.dirname(__file__), "..", ".."))
CHECKER = os.path.join(SOURCE_DIR, "tools", "check-waits")

# The linker's two runs: the real link warns of listed names it did not find; the
# advising link names the functions that call the wait directly.
LINKER = """#!/bin/sh
case "$*" in
*ASYNCIFY_ADVISE*)
  printf '%s\\n' '[asyncify] WebWaitFrame is an import that can change the state' \\
    '[asyncify] main can change the state due to WebWaitFrame' \\
    '[asyncify] Step\\28\\29 can change the state due to WebWaitFrame' \\
    '[asyncify] HoldPicture\\28long\\20long\\29 can change the state due to WebWaitFrame' ;;
*)
  for name in $MISSING; do
    printf '%s\\n' "warning: Asyncify onlylist contained a non-existing function name: $name ($name)"
  done ;;
esac
"""

CASES = [
    ("the list matches", ["main", "Step()", "HoldPicture(long long)", "VpcAdvanceTo(long long)"], "", []),
    ("a pattern covers a waiting function", ["main", "Step*", "Hold*"], "", []),
    ("a direct caller of the wait is left off", ["main", "HoldPicture(long long)"], "",
     ["Step() waits (it calls WebWaitFrame) but is not on the list of waits"]),
    ("a name the program lacks", ["main", "Step()", "HoldPicture(long long)", "Gone()"], "Gone()",
     ["Gone() is on the list of waits but not in the program: take it off"]),
]


class CheckWaits(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as scratch:
            linker = os.path.join(scratch, "link")
            with open(linker, "w", encoding="utf-8") as script:
                script.write(LINKER)
            os.chmod(linker, 0o755)
            for name, waits, missing, faults in CASES:
                with self.subTest(name):
                    listing = os.path.join(scratch, "waits.txt")
                    with open(listing, "w", encoding="utf-8") as out:
                        out.write("\n".join(waits) + "\n")
                    run = subprocess.run(
                        [sys.executable, CHECKER, listing, "--", linker, "-sASYNCIFY_ONLY=@" + listing,
                         "-o", os.path.join(scratch, "intro.js")],
                        env=dict(os.environ, MISSING=missing), stdout=subprocess.PIPE, text=True)
                    found = [line[len("check-waits: "):] for line in run.stdout.splitlines()
                             if line.startswith("check-waits: ")]
                    self.assertEqual(found, faults)
                    self.assertEqual(run.returncode, 1 if faults else 0)

    def test_a_failed_link_fails_with_its_code(self):
        run = subprocess.run([sys.executable, CHECKER, os.devnull, "--", "false"], stdout=subprocess.PIPE)
        self.assertEqual(run.returncode, 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
