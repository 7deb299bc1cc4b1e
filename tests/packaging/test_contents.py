"""What the Debian package holds and says about itself, and what Debian's own checkers make of it:
control fields, the file list against the build's run directory, lintian, the desktop entry, the
AppStream metadata, the icons and the man page."""

import configparser
import functools
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from package_support import (RELEASE_DIR, control_field, debian_package, only, package_version, project_version,
                             unpack)

APP_ID = "org.quillmoor.Quillmoor"
ICON_SIZES = (48, 128, 256)


def package_files():
    """Paths of the regular files and links in the package, without the leading './'."""
    listing = subprocess.run(["dpkg-deb", "--contents", debian_package()], check=True, capture_output=True,
                             text=True).stdout
    return {line.split()[-1][2:] for line in listing.splitlines() if not line.startswith("d")}


def depends_packages():
    """Package names in Depends, alternatives included, without version constraints."""
    return {re.sub(r"\s*\(.*\)", "", choice).strip()
            for entry in control_field("Depends").split(",") for choice in entry.split("|")}


def os_release():
    with open("/etc/os-release") as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


def release_number():
    """This Debian release's number; testing has none yet, so the one after the newest stable."""
    number = os_release().get("VERSION_ID", "").strip('"')
    return int(number) if number else None


def version_order(left, operator, right):
    return subprocess.run(["dpkg", "--compare-versions", left, operator, right]).returncode == 0


@functools.lru_cache(maxsize=None)
def package_multiarch():
    """The multiarch folder name of the package's architecture (x86_64-linux-gnu, aarch64-linux-gnu)."""
    return subprocess.run(["dpkg-architecture", "-a", control_field("Architecture"), "-qDEB_HOST_MULTIARCH"],
                          check=True, capture_output=True, text=True).stdout.strip()


def owning_package(soname):
    """The installed Debian package that provides the shared library soname for the package's
    architecture: the one in the folders where that architecture's loader looks."""
    multiarch = package_multiarch()
    for folder in ("/usr/lib/" + multiarch, "/lib/" + multiarch, "/usr/lib", "/lib"):
        path = os.path.join(folder, soname)
        if not os.path.exists(path):
            continue
        for candidate in (path, os.path.realpath(path)):
            found = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
            if found.returncode == 0:
                return found.stdout.split(":")[0]
    raise AssertionError("no installed package provides " + soname)


def setUpModule():
    global ROOT
    ROOT = unpack(tempfile.mkdtemp(prefix="quillmoor-contents-"))


def tearDownModule():
    shutil.rmtree(ROOT, ignore_errors=True)


class ControlFields(unittest.TestCase):
    def test_metadata_as_debian_users_expect(self):
        self.assertEqual(control_field("Package"), "quillmoor")
        self.assertIn(control_field("Section"), ("graphics", "games"))
        # Name and address, as Debian requires; no address is made up when none is configured, and
        # nothing points at a web site unless one is configured.
        self.assertRegex(control_field("Maintainer"), r"^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
        self.assertEqual(control_field("Homepage"), "")
        summary, _, long_description = control_field("Description").partition("\n")
        self.assertIn("landscape", summary)
        self.assertGreater(len(long_description.split()), 20)

    def test_version_names_the_release_and_sorts_between_the_others(self):
        # 1.1.0-1~deb12u1 on Debian 12, ~deb13u1 on 13, and on testing a revision above both; all of
        # them below a plain 1.1.0-1, so an upgrade of the system upgrades the package too.
        version = package_version()
        self.assertTrue(version.startswith(project_version() + "-"), version)
        number = release_number()
        if os_release().get("ID") == "debian":
            match = re.fullmatch(re.escape(project_version()) + r"-1~deb([0-9]+)u1", version)
            self.assertTrue(match, version)
            if number is not None:
                self.assertEqual(int(match.group(1)), number)
            for older in (12, 13):
                if number is None or older < number:
                    self.assertTrue(version_order("%s-1~deb%du1" % (project_version(), older), "lt", version))
        self.assertTrue(version_order(version, "lt", project_version() + "-1"), version)
        self.assertTrue(version_order(version, "gt", "1.0.0"), version)

    def test_depends_names_every_runtime_library_the_executable_needs(self):
        depends = depends_packages()
        # Whatever the executable is linked against (Imath only if it is more than inline code) must
        # come with the package: each needed library's package, as installed here, is in Depends.
        dynamic = subprocess.run(["readelf", "-d", os.path.join(ROOT, "usr/libexec/quillmoor/quillmoor")],
                                 check=True, capture_output=True, text=True).stdout
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", dynamic)
        for library in ("libsfml-graphics.so.", "libsfml-window.so.", "libsfml-audio.so.", "libsfml-system.so.",
                        "libftgl.so.", "libGLEW.so.", "libnoise.so.", "libGLU.so."):
            self.assertTrue(any(soname.startswith(library) for soname in needed), (library, needed))
        providers = {soname: owning_package(soname) for soname in needed}
        for soname, package in providers.items():
            self.assertIn(package, depends, soname)
        # This release's SFML, whatever its version, and only the generation the program links: other
        # SFML generations installed beside it (as during an upgrade) are no business of the package.
        sfml_linked = {package for soname, package in providers.items() if soname.startswith("libsfml-")}
        self.assertEqual({package for package in depends if package.startswith("libsfml-")}, sfml_linked)

    def test_apt_would_install_it_with_this_machines_libraries(self):
        # A simulation: it resolves Depends as a real install would, without changing the machine.
        result = subprocess.run(["apt-get", "install", "--simulate", debian_package()], capture_output=True,
                                text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # A package of another architecture than the machine's is named with it (quillmoor:arm64).
        self.assertRegex(result.stdout, r"\bInst quillmoor(:[a-z0-9]+)? \(" + re.escape(package_version()))


class Files(unittest.TestCase):
    def test_package_holds_launcher_program_resources_and_desktop_files(self):
        files = package_files()
        expected = {"usr/bin/quillmoor", "usr/libexec/quillmoor/quillmoor",
                    "usr/share/applications/%s.desktop" % APP_ID,
                    "usr/share/metainfo/%s.metainfo.xml" % APP_ID,
                    "usr/share/man/man6/quillmoor.6.gz",
                    "usr/share/doc/quillmoor/copyright", "usr/share/doc/quillmoor/changelog.Debian.gz"}
        expected |= {"usr/share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID) for size in ICON_SIZES}
        # Every resource the build placed in the run directory, at the same relative path.
        run = os.path.join(RELEASE_DIR, "run")
        resources = {os.path.relpath(os.path.join(folder, name), run)
                     for top in ("resources", "Resources")
                     for folder, _, names in os.walk(os.path.join(run, top)) for name in names}
        self.assertEqual(len(resources), 8)
        expected |= {"usr/share/quillmoor/" + resource for resource in resources}
        self.assertEqual(expected - files, set())
        for program in ("usr/bin/quillmoor", "usr/libexec/quillmoor/quillmoor"):
            self.assertTrue(os.access(os.path.join(ROOT, program), os.X_OK), program)

    def test_tarball_holds_the_same_tree(self):
        with tarfile.open(only("quillmoor-*.tar.gz")) as archive:
            members = {member.name.split("/", 1)[1] for member in archive.getmembers()
                       if not member.isdir() and "/" in member.name}
        self.assertEqual(members, {name[len("usr/"):] for name in package_files()})


class Hardening(unittest.TestCase):
    """The packaged program as readelf sees it: built like a distribution's hardened package."""

    def setUp(self):
        self.program = os.path.join(ROOT, "usr/libexec/quillmoor/quillmoor")

    def readelf(self, *options):
        return subprocess.run(["readelf", "-W", *options, self.program], check=True, capture_output=True,
                              text=True).stdout

    def test_position_independent_with_read_only_relocations_bound_at_start(self):
        self.assertRegex(self.readelf("--file-header"), r"Type:\s+DYN \(Position-Independent Executable")
        dynamic = self.readelf("--dynamic")
        self.assertRegex(dynamic, r"\(FLAGS_1\)\s+Flags:.*\bNOW\b.*\bPIE\b")
        self.assertRegex(dynamic, r"\(FLAGS\)\s+.*\bBIND_NOW\b")
        self.assertRegex(self.readelf("--program-headers"), r"\bGNU_RELRO\b")
        self.assertNotRegex(dynamic, r"\(TEXTREL\)")

    def test_stack_protector_library_assertions_and_fortification(self):
        imports = self.readelf("--dyn-syms")
        self.assertIn("__stack_chk_fail", imports)
        # A failed standard library assertion reports through this function.
        self.assertIn("__glibcxx_assert_failPKciS0_S0_", imports)
        # The compile switches the program keeps (the compiler records options, not definitions).
        switches = subprocess.run(["readelf", "-p", ".GCC.command.line", self.program], capture_output=True,
                                  text=True).stdout
        for switch in ("-fstack-protector-strong", "-fstack-clash-protection", "-fPIE"):
            self.assertIn(switch, switches)
        # Control-flow protection, each architecture's own.
        control_flow = {"amd64": "-fcf-protection", "arm64": "-mbranch-protection=standard"}
        architecture = control_field("Architecture")
        if architecture in control_flow:
            self.assertIn(control_flow[architecture], switches)
        self.assertNotRegex(switches, r"-O[0g]\b")  # fortification needs the optimiser

    def test_program_was_compiled_with_fortified_calls(self):
        # Calls whose buffer sizes the compiler knows become checked __*_chk calls; the program may
        # have none, so the definition is read from the build that made the package.
        levels = set()
        for target in ("quillmoor", "quillmoor_core"):
            with open(os.path.join(RELEASE_DIR, "CMakeFiles", target + ".dir", "flags.make")) as f:
                flags = f.read()
            self.assertIn("-D_GLIBCXX_ASSERTIONS", flags)
            levels |= set(re.findall(r"-D_FORTIFY_SOURCE=([0-9])", flags))
        self.assertIn(levels, ({"2"}, {"3"}))


class Checkers(unittest.TestCase):
    def test_lintian_reports_no_errors(self):
        result = subprocess.run(["lintian", debian_package()], capture_output=True, text=True)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_copyright_gives_our_files_the_mit_licence_and_the_fonts_their_own(self):
        with open(os.path.join(ROOT, "usr/share/doc/quillmoor/copyright")) as f:
            paragraphs = [dict(re.findall(r"(?m)^([A-Za-z-]+): *(.*)$", paragraph)) for paragraph in f.read().split("\n\n")]
        licences = {paragraph["Files"]: paragraph["License"] for paragraph in paragraphs if "Files" in paragraph}
        self.assertEqual(licences, {"*": "Expat", "usr/share/quillmoor/resources/fonts/*": "bitstream-vera"})
        self.assertEqual({paragraph["License"] for paragraph in paragraphs if "Files" not in paragraph and "License" in paragraph},
                         {"Expat"})

    def test_desktop_entry_is_valid_and_starts_the_launcher_with_an_installed_icon(self):
        path = os.path.join(ROOT, "usr/share/applications/%s.desktop" % APP_ID)
        result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
        # Newer versions add hints; errors and warnings are what make an entry wrong.
        report = result.stdout + result.stderr
        self.assertEqual(result.returncode, 0, report)
        self.assertNotRegex(report, r"(?m)^.*: (error|warning): ")
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(path)
        section = entry["Desktop Entry"]
        self.assertEqual(section["Name"], "Quillmoor")
        self.assertEqual(section["Exec"], "quillmoor")
        self.assertEqual(section["Icon"], APP_ID)
        self.assertTrue(section["Comment"])
        self.assertIn("Graphics", section["Categories"].split(";"))

    def test_icons_are_square_pngs_of_their_size(self):
        for size in ICON_SIZES:
            path = os.path.join(ROOT, "usr/share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID))
            shape = subprocess.run(["identify", "-format", "%m %w %h", path], check=True, capture_output=True,
                                   text=True).stdout
            self.assertEqual(shape, "PNG %d %d" % (size, size))

    def test_metainfo_is_valid_with_description_screenshot_and_launchable(self):
        path = os.path.join(ROOT, "usr/share/metainfo/%s.metainfo.xml" % APP_ID)
        result = subprocess.run(["appstreamcli", "validate", "--no-net", path], capture_output=True, text=True)
        report = result.stdout + result.stderr
        # No errors and no warnings, except that AppStream 1.0 and later warn about the homepage,
        # which is left out on purpose while none is configured (the validator then exits with 3).
        issues = re.findall(r"(?m)^([EW]): [^ ]+ ([a-z-]+)", report)
        self.assertEqual([issue for issue in issues if issue != ("W", "url-homepage-missing")], [], report)
        self.assertIn(result.returncode, (0, 3) if ("W", "url-homepage-missing") in issues else (0,), report)
        component = ElementTree.parse(path).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable"), APP_ID + ".desktop")
        self.assertTrue(component.find("description/p").text.strip())
        self.assertEqual(component.findtext("project_license"), "MIT")
        # Addresses only when configured; the package tests build with none configured.
        self.assertIsNone(component.find("url"))
        self.assertIsNone(component.find("screenshots"))
        self.assertEqual(component.find("releases/release").get("version"), project_version())

    def test_man_page_renders_without_warnings_and_covers_controls_settings_and_files(self):
        path = os.path.join(ROOT, "usr/share/man/man6/quillmoor.6.gz")
        for width in ("80", "120"):
            result = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True,
                                    env=dict(os.environ, MANWIDTH=width, LC_ALL="C.UTF-8"))
            # Newer groff adds style hints; anything else it reports is a fault of the page.
            faults = [line for line in result.stderr.splitlines() if " style: " not in line]
            self.assertEqual((result.returncode, faults), (0, []), result.stderr)
        page = re.sub(r"\s+", " ", result.stdout)
        for text in ("CONTROLS", "SETTINGS", "FILES", "Page Down", "F12", "Escape", "windowed_width",
                     "fullscreen_height", "AA_level", "framerate_limit", "$HOME/.local/share}/quillmoor/",
                     "XDG_DATA_HOME"):
            self.assertIn(text, page)


if __name__ == "__main__":
    unittest.main()
