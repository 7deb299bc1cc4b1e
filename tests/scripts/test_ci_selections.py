"""The test selections CI and the scripts hand to ctest (.ci/run's split of the emulated tests
between the arm64 legs, the emulated legs' own exclusions in scripts/release-leg.sh, the sanitizer
runs' choices in scripts/sanitize.sh) against the names of this build's tests: every branch of
every selection must name at least one test, so that a test renamed or removed cannot leave CI
running what it says it leaves out, or leaving out nothing where it says it runs a part."""

import json
import os
import re
import subprocess
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def test_names():
    listing = subprocess.run(["ctest", "--test-dir", os.environ["QUILLMOOR_CTEST_DIR"], "--show-only=json-v1"],
                             capture_output=True, text=True, check=True).stdout
    return [test["name"] for test in json.loads(listing)["tests"]]


def shell_values(script, assignments, names):
    """The values bash itself gives the named variables after the script's lines matching
    `assignments` (a grep pattern) are run, with the leg's own further exclusions unset."""
    program = ('eval "$(grep -E "$1" "$2")"; shift 2; '
               'for name in "$@"; do '
               '  if [[ "$(declare -p "$name")" == "declare -a"* ]]; then eval "value=\\${$name[-1]}"; else value=${!name}; fi; '
               '  printf "%s\\0" "$value"; '
               'done')
    output = subprocess.run(["bash", "-c", program, "values", assignments, os.path.join(ROOT, script), *names],
                            capture_output=True, text=True, check=True, env={"PATH": os.environ["PATH"]}).stdout
    return dict(zip(names, output.split("\0")))


def branches(pattern):
    """Every branch of a regular expression whose groups only alternate: "^a\\.(b|c)" gives
    "^a\\.b" and "^a\\.c"."""
    def sequence(at):  # -> (expansions, position after the sequence)
        results = [""]
        while at < len(pattern) and pattern[at] not in "|)":
            if pattern[at] == "(":
                inner, at = alternatives(at + 1)
                at += 1  # the closing parenthesis
            elif pattern[at] == "\\":
                inner, at = [pattern[at:at + 2]], at + 2
            else:
                inner, at = [pattern[at]], at + 1
            results = [left + right for left in results for right in inner]
        return results, at

    def alternatives(at):
        results, at = sequence(at)
        while at < len(pattern) and pattern[at] == "|":
            more, at = sequence(at + 1)
            results += more
        return results, at

    expanded, end = alternatives(0)
    assert end == len(pattern), "unbalanced parentheses in " + pattern
    return expanded


def sanitizer_selections():
    with open(os.path.join(ROOT, "scripts", "sanitize.sh")) as script:
        found = re.findall(r"tests_on_display \"\$\w+\" '([^']+)'", script.read())
    assert len(found) == 2, found
    return found


class Branches(unittest.TestCase):
    def test_groups_expand_into_every_branch(self):
        self.assertEqual(branches(r"^a\.(b|c(d|e)$)|^f"), [r"^a\.b", r"^a\.cd$", r"^a\.ce$", "^f"])


class Selections(unittest.TestCase):
    def test_every_branch_names_a_test(self):
        names = test_names()
        selections = shell_values(".ci/run", "^arm64_[a-z0-9_]+=",
                                  ["arm64_neither", "arm64_deb12_only", "arm64_deb13_only"])
        # The exclusion pattern is the last element of the leg's ctest arguments (-E PATTERN).
        selections.update(shell_values("scripts/release-leg.sh", "^EMULATED_TESTS=", ["EMULATED_TESTS"]))
        for index, pattern in enumerate(sanitizer_selections()):
            selections["sanitize.sh, run %d" % (index + 1)] = pattern
        for where, pattern in selections.items():
            self.assertTrue(pattern, where)
            for branch in branches(pattern):
                with self.subTest(where=where, branch=branch):
                    named = [name for name in names if re.search(branch, name)]
                    self.assertTrue(named, "%s: %s names no test of this build" % (where, branch))
                    self.assertLess(len(named), len(names), "%s: %s names every test" % (where, branch))


if __name__ == "__main__":
    unittest.main()
