"""The cache of scripts/debian-root.sh: what each cached root's key names, tarballs written under a
temporary name and moved into place, and pruning that keeps what is fresh or being unpacked. The
script's functions are sourced into bash; nothing here needs root or the network."""

import fcntl
import os
import shutil
import subprocess
import tempfile
import time
import unittest

SCRIPT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                                       "debian-root.sh"))
DAY = 24 * 3600


def bash(code, *arguments):
    """Runs code with the script's functions defined; returns its standard output."""
    result = subprocess.run(["bash", "-c", 'source "$1" && shift && ' + code, "bash", SCRIPT, *arguments],
                            capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        raise AssertionError("bash failed (%d): %s" % (result.returncode, result.stderr))
    return result.stdout.strip()


def base_key(suite="trixie", mirror="http://deb.debian.org/debian", architectures="amd64", *includes):
    return bash('base_arguments "$1" "$2" "$3" "$(include_list "${@:5}")" | cache_key', suite, mirror,
                architectures, "", *includes)


def age(path, seconds):
    then = time.time() - seconds
    os.utime(path, (then, then))


class Keys(unittest.TestCase):
    def test_base_root_key_names_suite_architectures_archive_and_packages(self):
        reference = base_key()
        self.assertRegex(reference, r"^[0-9a-f]{16}$")
        self.assertEqual(base_key(), reference)
        variants = {
            "another suite": base_key("forky"),
            "another archive": base_key("trixie", "http://mirror.example/debian"),
            "a foreign architecture": base_key("trixie", "http://deb.debian.org/debian", "amd64,arm64"),
            "extra packages": base_key("trixie", "http://deb.debian.org/debian", "amd64", "qemu-user-static"),
        }
        for name, key in variants.items():
            self.assertNotEqual(key, reference, name)
        self.assertEqual(len(set(variants.values())), len(variants))

    def test_package_list_keeps_order_and_drops_repeats(self):
        self.assertEqual(bash("include_list"), "ca-certificates")
        self.assertEqual(bash('include_list "$@"', "cmake,xvfb", "xvfb", "ca-certificates,git"),
                         "ca-certificates,cmake,xvfb,git")
        # The same set given in pieces or at once makes the same root.
        self.assertEqual(base_key("trixie", "http://deb.debian.org/debian", "amd64", "cmake,xvfb"),
                         base_key("trixie", "http://deb.debian.org/debian", "amd64", "cmake", "xvfb"))

    def test_set_up_root_key_names_its_base_root_and_setup_script(self):
        folder = tempfile.mkdtemp(prefix="quillmoor-keys-")
        self.addCleanup(shutil.rmtree, folder)
        setup = os.path.join(folder, "setup.sh")
        with open(setup, "w") as f:
            f.write("packages=(cmake)\n")
        key = bash('setup_key "$1" "$2"', "0123456789abcdef", setup)
        self.assertRegex(key, r"^[0-9a-f]{16}$")
        self.assertNotEqual(bash('setup_key "$1" "$2"', "fedcba9876543210", setup), key)
        with open(setup, "a") as f:
            f.write("packages+=(ccache)\n")
        self.assertNotEqual(bash('setup_key "$1" "$2"', "0123456789abcdef", setup), key)
        # A root set up for a cross build is another root than the native one.
        key = bash('setup_key "$1" "$2"', "0123456789abcdef", setup)
        self.assertEqual(bash('setup_key "$1" "$2" ""', "0123456789abcdef", setup), key)
        self.assertNotEqual(bash('setup_key "$1" "$2" arm64', "0123456789abcdef", setup), key)


class Cache(unittest.TestCase):
    def setUp(self):
        self.cache = tempfile.mkdtemp(prefix="quillmoor-roots-")
        self.addCleanup(shutil.rmtree, self.cache)

    def path(self, *names):
        return os.path.join(self.cache, *names)

    def write(self, name, seconds_old=0):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(name)
        age(path, seconds_old)
        return path

    def test_tarball_is_written_aside_and_moved_into_place(self):
        final = self.write("trixie-base-0123456789abcdef.tar")
        part = bash('temporary_in "$1"', self.cache)
        # Written under a name no reader takes for a finished tarball, on the same file system.
        self.assertEqual(os.path.dirname(os.path.dirname(part)), self.cache)
        self.assertTrue(os.path.basename(os.path.dirname(part)).startswith(".part."))
        with open(part, "w") as f:
            f.write("new root")
        with open(final) as reader:  # a run that opened the old tarball goes on reading it
            bash('publish "$1" "$2"', part, final)
            self.assertEqual(reader.read(), "trixie-base-0123456789abcdef.tar")
        with open(final) as f:
            self.assertEqual(f.read(), "new root")
        self.assertEqual(sorted(os.listdir(self.cache)), ["trixie-base-0123456789abcdef.tar"])
        # Two runs side by side get different temporary names.
        self.assertNotEqual(bash('temporary_in "$1"', self.cache), bash('temporary_in "$1"', self.cache))

    def test_pruning_keeps_fresh_and_unpacking_tarballs_and_used_packages(self):
        fresh = self.write("trixie-base-fresh.tar", DAY)
        stale = self.write("trixie-setup-stale.tar", 3 * DAY)
        unpacking = self.write("forky-base-unpacking.tar", 3 * DAY)
        stale_part = self.write(".part.killedrun/root.tar")
        age(os.path.dirname(stale_part), 2 * DAY)
        writing_part = self.write(".part.writing/root.tar")
        used_package = self.write("apt-trixie-0123456789abcdef/cmake_3.31.6-2_amd64.deb", 2 * DAY)
        unused_package = self.write("apt-trixie-0123456789abcdef/cmake_3.31.5-1_amd64.deb", 8 * DAY)
        # A run unpacking a tarball holds a shared lock on it, as unpack does; here this process.
        with open(unpacking) as held:
            fcntl.flock(held, fcntl.LOCK_SH)
            bash('prune_cache "$1"', self.cache)
        kept = {path for path in (fresh, stale, unpacking, stale_part, writing_part, used_package, unused_package)
                if os.path.exists(path)}
        self.assertEqual(kept, {fresh, unpacking, writing_part, used_package})

    def test_installed_packages_are_named_as_apt_stores_their_files(self):
        # The cached packages a root installed are touched by these names, so that pruning keeps them.
        status = self.write("root/var/lib/dpkg/status")
        with open(status, "w") as f:
            f.write("Package: cmake\nStatus: install ok installed\nArchitecture: amd64\nVersion: 3.31.6-2\n\n"
                    "Package: libsfml-graphics3.1\nStatus: install ok installed\nArchitecture: arm64\n"
                    "Version: 3.1.0+dfsg-1\n\n"
                    "Package: python3\nStatus: install ok installed\nArchitecture: amd64\nVersion: 1:3.13.5-1\n\n")
        self.assertEqual(bash('installed_package_files "$1"', self.path("root")).splitlines(),
                         ["cmake_3.31.6-2_amd64.deb", "libsfml-graphics3.1_3.1.0+dfsg-1_arm64.deb",
                          "python3_1%3a3.13.5-1_amd64.deb"])

    def test_unpack_reads_the_tarball_it_opened(self):
        source = os.path.join(self.cache, "source")
        os.makedirs(source)
        with open(os.path.join(source, "marker"), "w") as f:
            f.write("root")
        tarball = self.path("trixie-base-0123456789abcdef.tar")
        subprocess.run(["tar", "-C", source, "-cf", tarball, "."], check=True)
        target = os.path.join(self.cache, "target")
        os.makedirs(target)
        bash('unpack "$1" "$2"', tarball, target)
        with open(os.path.join(target, "marker")) as f:
            self.assertEqual(f.read(), "root")
        os.remove(tarball)
        with self.assertRaises(AssertionError):  # gone: the caller makes the root again
            bash('unpack "$1" "$2"', tarball, target)

    def test_installs_side_by_side_run_apt_once_at_a_time_and_once_in_all(self):
        # A stand-in for apt-get, first on the PATH: like apt it fails when another apt-get holds
        # its lock, and "installing" puts an mmdebstrap command on the PATH.
        tools = os.path.join(self.cache, "tools")
        os.makedirs(tools)
        with open(os.path.join(tools, "apt-get"), "w") as f:
            f.write('#!/bin/sh\n'
                    'mkdir "$TOOLS/apt.lock" 2>/dev/null || { echo "E: Could not get lock"; exit 100; }\n'
                    'sleep 0.5\n'
                    'if [ "$1" = install ]; then\n'
                    '  echo install >> "$TOOLS/installs"\n'
                    '  printf "#!/bin/sh\\n" > "$TOOLS/mmdebstrap"; chmod +x "$TOOLS/mmdebstrap"\n'
                    'fi\n'
                    'rmdir "$TOOLS/apt.lock"\n')
        os.chmod(os.path.join(tools, "apt-get"), 0o755)
        # The machine's commands but its own apt-get and mmdebstrap, whether installed or not.
        commands = os.path.join(self.cache, "commands")
        os.makedirs(commands)
        for folder in reversed(os.environ["PATH"].split(os.pathsep)):
            for name in os.listdir(folder) if os.path.isdir(folder) else ():
                if name not in ("apt-get", "mmdebstrap"):
                    link = os.path.join(commands, name)
                    if os.path.lexists(link):
                        os.remove(link)
                    os.symlink(os.path.join(folder, name), link)
        environment = dict(os.environ, TOOLS=tools, PATH=tools + os.pathsep + commands)
        runs = [subprocess.Popen(["bash", "-c", 'source "$1" && install_mmdebstrap "$2"', "bash", SCRIPT,
                                  self.path("roots")], env=environment, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
                for _ in range(3)]
        for run in runs:
            output = run.communicate(timeout=60)[0]
            self.assertEqual(run.returncode, 0, output)
        with open(os.path.join(tools, "installs")) as f:
            self.assertEqual(f.read(), "install\n")


if __name__ == "__main__":
    unittest.main()
