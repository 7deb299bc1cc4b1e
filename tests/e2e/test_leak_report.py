"""Which leaks the harness leaves out of a program's report: the OpenGL driver's own, and nothing
else. The fixtures are the standard error of the program under AddressSanitizer on Debian 13 (Mesa
25 on Xvfb, a module named on every frame), started, shown for ten seconds and closed: once with
the stacks the sanitizer records by default, once unwound in full. The other reports are the first
with the frames changed that each rule looks at."""

import os
import re
import unittest

from leak_report import judge, parse_blocks
from quillmoor_e2e import SANITIZER_REPORT

HERE = os.path.dirname(os.path.abspath(__file__))
OURS = "/tmp/quillmoor-e2e-9tqxppzi/quillmoor"
GALLIUM = "libgallium-25.0.7-2+deb13u1.so"


def captured(name="trixie-mesa25.txt"):
    with open(os.path.join(HERE, "leak_reports", name)) as f:
        return f.read()


def report_of(*blocks):
    """A whole LeakSanitizer report holding the given blocks."""
    return ("=================================================================\n"
            "==4242==ERROR: LeakSanitizer: detected memory leaks\n\n"
            + "\n\n".join(blocks) + "\n\nSUMMARY: AddressSanitizer: 1 byte(s) leaked in 1 allocation(s).\n")


def gallium_block():
    """The captured block of 2352 bytes allocated inside gallium."""
    return next(b.text() for b in parse_blocks(captured()) if b.bytes == 2352)


def kept_blocks(text, our_folders=()):
    return [b.bytes for b in parse_blocks(judge(text, our_folders))]


class DriverLeaks(unittest.TestCase):
    def test_captured_driver_leaks_are_left_out_and_the_rest_of_the_output_stays(self):
        text = captured()
        self.assertEqual(len(parse_blocks(text)), 4)
        judged = judge(text)
        self.assertIsNone(SANITIZER_REPORT.search(judged), judged)
        self.assertNotIn("=====", judged)
        self.assertIn("Setting vertical sync not supported\n", judged)

    def test_library_names_match_without_their_version_numbers(self):
        for old, new in ((GALLIUM, "libgallium-26.1.0-1.so"), ("libGLX_mesa.so.0", "libGLX_mesa.so.0.0.0"),
                         (GALLIUM, "dri/swrast_dri.so"), (GALLIUM, "libLLVM.so.19.1"),
                         (GALLIUM, "libLLVM-15.so.1")):
            with self.subTest(new):
                self.assertEqual(kept_blocks(captured().replace(old, new)), [])


class LeaksThatStay(unittest.TestCase):
    def test_driver_leaks_whose_full_stacks_reach_our_code_are_kept(self):
        # Unwound in full, every block is reached from Game::Game through SFML's context creation.
        text = captured("trixie-mesa25-full-stacks.txt")
        self.assertIn("in Game::Game()", text)
        self.assertEqual(len(kept_blocks(text)), 6)
        self.assertEqual(len(parse_blocks(text)), 6)

    def test_one_frame_of_ours_keeps_a_driver_leak(self):
        lines = gallium_block().splitlines()
        lines.append("    #2 0x558ac3960000 in Block::draw() ../src/terrain/mesh/Block.cpp:115 {%s}" % OURS)
        self.assertEqual(kept_blocks(report_of("\n".join(lines))), [2352])
        # A library of ours under our folders counts as ours too.
        lines[-1] = "    #2 0x7f0000001000  (/work/quillmoor/build/libquillmoor_core.so+0x1000) " \
                    "{/work/quillmoor/build/libquillmoor_core.so}"
        self.assertEqual(kept_blocks(report_of("\n".join(lines)), ("/work/quillmoor",)), [2352])

    def test_allocation_of_ours_is_kept_even_when_the_driver_calls_it(self):
        lines = gallium_block().splitlines()
        lines[2:2] = ["    #1 0x558ac3960000 in Block::run() ../src/terrain/mesh/Block.cpp:80 {%s}" % OURS]
        self.assertEqual(kept_blocks(report_of("\n".join(lines))), [2352])

    def test_allocation_in_a_library_that_is_no_driver_is_kept(self):
        for library in ("libGLX.so.0", "libsfml-window.so.2.6", "libgalliumx.so"):
            with self.subTest(library):
                block = gallium_block().replace(GALLIUM, library)
                self.assertEqual(kept_blocks(report_of(block)), [2352])

    def test_frame_without_a_module_is_kept(self):
        lines = gallium_block().splitlines()
        lines.append("    #2 0x7fc57e000000  (<unknown module>) {<null>}")
        self.assertEqual(kept_blocks(report_of("\n".join(lines))), [2352])

    def test_report_without_modules_on_its_frames_is_kept_whole(self):
        text = re.sub(r" \{[^{}]*\}$", "", captured(), flags=re.MULTILINE)
        self.assertEqual(len(kept_blocks(text)), 4)

    def test_kept_leaks_are_reported_alone_with_their_stacks(self):
        ours = ("Direct leak of 40 byte(s) in 1 object(s) allocated from:\n"
                "    #0 0x7f39a06f4c57 in operator new(unsigned long) {/lib/x86_64-linux-gnu/libasan.so.8}\n"
                "    #1 0x558ac3960000 in Game::Game() ../src/app/Game.cpp:40 {%s}\n"
                "    #2 0x558ac3950000 in main ../src/app/main.cpp:15 {%s}" % (OURS, OURS))
        text = captured().replace("\nSUMMARY:", "\n" + ours + "\n\nSUMMARY:")
        judged = judge(text)
        self.assertEqual([b.bytes for b in parse_blocks(judged)], [40])
        report = judged[SANITIZER_REPORT.search(judged).start():]
        self.assertIn("in Game::Game() ../src/app/Game.cpp:40", report)
        self.assertIn("SUMMARY: AddressSanitizer: 40 byte(s) leaked in 1 allocation(s)", report)

    def test_other_sanitizer_reports_are_untouched(self):
        text = "==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\n    #0 0x1 in f {%s}\n" % OURS
        self.assertEqual(judge(text), text)


if __name__ == "__main__":
    unittest.main()
