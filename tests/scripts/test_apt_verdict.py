"""scripts/apt_verdict.py, which decides whether a failed install on a release leg is skipped as the
archive's failure or fails as ours, against apt's own output: captured from apt 2.6 (Debian 12) and
apt 3.0 (Debian 13, with its classic solver and with its new one) installing packages whose
Depends name a missing library, a version the release lacks, or a package of the release that is
itself uninstallable. No network."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.normpath(os.path.join(HERE, "..", "..", "scripts", "apt_verdict.py"))
sys.path.insert(0, os.path.dirname(SCRIPT))
from apt_verdict import verdict  # noqa: E402


def captured(name):
    with open(os.path.join(HERE, "apt-output", name)) as f:
        return f.read()


def solver_part_only(name):
    """Only what apt 3's new solver prints, as a release whose apt prints nothing else would."""
    text = captured(name)
    return text[text.index("Unable to satisfy dependencies"):]


class Verdict(unittest.TestCase):
    def test_only_the_release_own_packages_failing_skips(self):
        cases = [
            # (name, apt's output, in development, verdict, what the reason names)
            ("our Depends names a library the release lacks", captured("apt2.6-ours-missing-name.txt"), True,
             "fail", "libsfml-graphics9"),
            ("the same under apt 3's new solver", captured("apt3.0-solver3-ours-missing-name.txt"), True,
             "fail", "libsfml-graphics9"),
            ("the same, the new solver's words alone", solver_part_only("apt3.0-solver3-ours-missing-name.txt"), True,
             "fail", "libsfml-graphics9"),
            ("our Depends wants a version the release lacks", captured("apt2.6-ours-too-new.txt"), True,
             "fail", "libc6 (>= 2.99)"),
            ("the same under apt 3", captured("apt3.0-ours-too-new.txt"), True, "fail", "libc6 (>= 2.99)"),
            ("our Depends on a release package that is itself broken", captured("apt2.6-ours-on-broken-release-package.txt"),
             True, "skip", "libbroken1"),
            ("the same under apt 3", captured("apt3.0-ours-on-broken-release-package.txt"), True, "skip", "libbroken1"),
            ("the same under apt 3's new solver, which says only that ours is not going to be installed",
             captured("apt3.0-solver3-ours-on-broken-release-package.txt"), True, "skip", "libnowhere9"),
            ("setup's release packages broken", captured("apt2.6-setup-broken-release-package.txt"), True,
             "skip", "libbroken1"),
            ("the same under apt 3's new solver", captured("apt3.0-solver3-setup-broken-release-package.txt"), True,
             "skip", "libbroken1"),
            ("setup asks for a name the release lacks", captured("apt2.6-setup-unknown-name.txt"), True,
             "fail", "without naming"),
            ("nothing recognisable", "E: Failed to fetch http://deb.debian.org/debian/dists/forky/InRelease\n", True,
             "fail", "without naming"),
            ("a released Debian never skips", captured("apt2.6-setup-broken-release-package.txt"), False,
             "fail", "released Debian"),
            ("our own fault on a released Debian", captured("apt3.0-ours-too-new.txt"), False, "fail", "libc6"),
        ]
        for name, output, in_development, expected, named in cases:
            with self.subTest(name):
                decision, reason = verdict(output, in_development)
                self.assertEqual(decision, expected, reason)
                self.assertIn(named, reason)

    def test_command_prints_the_verdict_and_exits_by_it(self):
        log = os.path.join(HERE, "apt-output", "apt2.6-ours-on-broken-release-package.txt")
        skip = subprocess.run([sys.executable, SCRIPT, "--in-development", log], capture_output=True, text=True)
        self.assertEqual((skip.returncode, skip.stdout.split(":")[0]), (0, "skip"), skip.stdout + skip.stderr)
        fail = subprocess.run([sys.executable, SCRIPT, log], capture_output=True, text=True)
        self.assertEqual((fail.returncode, fail.stdout.split(":")[0]), (1, "fail"), fail.stdout + fail.stderr)


if __name__ == "__main__":
    unittest.main()
