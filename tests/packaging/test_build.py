"""The package builds from a clean tree with one command, which prints the package's path last."""

import os
import re
import shutil
import subprocess
import unittest

from package_support import PACKAGE_DIR, RELEASE_DIR, SOURCE_DIR, only, project_version


class BuildFromCleanTree(unittest.TestCase):
    def test_package_script_builds_the_deb_and_the_tarball(self):
        shutil.rmtree(RELEASE_DIR, ignore_errors=True)
        environment = dict(os.environ, QUILLMOOR_RELEASE_DIR=RELEASE_DIR)
        result = subprocess.run([os.path.join(SOURCE_DIR, "scripts", "package.sh")], env=environment,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr[-3000:])
        last_line = result.stdout.strip().splitlines()[-1]
        version = project_version()
        # A cross build's package is for its target (QUILLMOOR_ARCH), any other for this machine.
        architecture = os.environ.get("QUILLMOOR_ARCH") or subprocess.run(
            ["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
        # quillmoor_1.1.0-1~deb12u1_amd64.deb: the upstream version, then the Debian revision.
        self.assertRegex(last_line, "^" + re.escape(os.path.join(PACKAGE_DIR, "quillmoor_%s-" % version)) +
                         r"[0-9A-Za-z.+~]+_" + re.escape(architecture) + r"\.deb$")
        self.assertTrue(os.path.isfile(last_line))
        self.assertTrue(only("quillmoor-%s-*.tar.gz" % version))


if __name__ == "__main__":
    unittest.main()
