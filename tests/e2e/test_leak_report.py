"""Which leaks the harness leaves out of a program's report: the OpenGL driver's own, and nothing
else. The fixture is the standard error of the program under AddressSanitizer on Debian 13 (Mesa
25 on Xvfb, full stacks, a module on every frame), started, shown for ten seconds and closed; the
other reports are that one with the frames changed that each rule looks at."""

import os
import re
import unittest

from leak_report import judge, parse_blocks
from quillmoor_e2e import SANITIZER_REPORT

HERE = os.path.dirname(os.path.abspath(__file__))
OURS = "/tmp/quillmoor-e2e-9tqxppzi/quillmoor"


def captured():
    with open(os.path.join(HERE, "leak_reports", "trixie-mesa25.txt")) as f:
        return f.read()


def report_of(*blocks):
    """A whole LeakSanitizer report holding the given blocks."""
    return ("=================================================================\n"
            "==4242==ERROR: LeakSanitizer: detected memory leaks\n\n"
            + "\n\n".join(blocks) + "\n\nSUMMARY: AddressSanitizer: 1 byte(s) leaked in 1 allocation(s).\n")


def block_of_604_bytes():
    """The captured block allocated in libGLX_mesa while SFML creates its context for Game::Game."""
    return next(b.text() for b in parse_blocks(captured()) if b.bytes == 604)


def without_lines(block, pattern):
    lines = [line for line in block.splitlines() if not re.search(pattern, line)]
    return "\n".join(lines)


def kept_blocks(text):
    return [b.bytes for b in parse_blocks(judge(text))]


class DriverLeaks(unittest.TestCase):
    def test_captured_driver_leaks_are_left_out_and_the_rest_of_the_output_stays(self):
        text = captured()
        self.assertEqual(len(parse_blocks(text)), 6)
        judged = judge(text)
        self.assertIsNone(SANITIZER_REPORT.search(judged), judged)
        self.assertNotIn("=====", judged)
        self.assertIn("Setting vertical sync not supported\n", judged)

    def test_library_names_match_without_their_version_numbers(self):
        renamed = {
            "libgallium-25.0.7-2+deb13u1.so": "libgallium-26.1.0-1.so",
            "libGLX_mesa.so.0": "libGLX_mesa.so.0.0.0",
        }
        text = captured()
        for old, new in renamed.items():
            text = text.replace(old, new)
        self.assertEqual(kept_blocks(text), [])
        # Debian 12's Mesa: the gallium driver in a DRI module, JIT code generation in libLLVM.
        older = captured().replace("libgallium-25.0.7-2+deb13u1.so", "dri/swrast_dri.so")
        self.assertEqual(kept_blocks(older), [])
        llvm = captured().replace("libgallium-25.0.7-2+deb13u1.so", "libLLVM.so.19.1")
        self.assertEqual(kept_blocks(llvm), [])


class LeaksThatStay(unittest.TestCase):
    def test_driver_called_from_our_code_is_kept(self):
        # The same allocation, with our function calling GLX itself instead of through SFML.
        block = without_lines(block_of_604_bytes(), r"libsfml-window")
        self.assertIn("Game::Game()", block)
        self.assertEqual(kept_blocks(report_of(block)), [604])

    def test_driver_called_from_a_dispatch_library_that_our_code_called_is_kept(self):
        # GL calls of ours pass through the vendor-neutral GL library before they reach the driver.
        block = block_of_604_bytes().replace("libsfml-window.so.2.6", "libGLdispatch.so.0")
        block = without_lines(block, r"sf::Window::Window")
        self.assertEqual(kept_blocks(report_of(block)), [604])

    def test_stack_that_ends_inside_the_driver_is_kept(self):
        # The default unwinder stops at the first driver frame: who called the driver is unknown.
        block = "\n".join(block_of_604_bytes().splitlines()[:3])
        self.assertEqual(kept_blocks(report_of(block)), [604])

    def test_allocation_of_ours_is_kept_even_when_the_driver_calls_it(self):
        lines = block_of_604_bytes().splitlines()
        lines[2] = "    #1 0x558ac3960000 in Block::run() ../src/terrain/mesh/Block.cpp:80 {%s}" % OURS
        self.assertEqual(kept_blocks(report_of("\n".join(lines))), [604])

    def test_allocation_in_a_library_that_is_no_driver_is_kept(self):
        for library in ("libGLX.so.0", "libsfml-window.so.2.6", "libgalliumx.so"):
            with self.subTest(library):
                block = block_of_604_bytes().replace("libGLX_mesa.so.0", library)
                self.assertEqual(kept_blocks(report_of(block)), [604])

    def test_caller_without_a_module_is_kept(self):
        block = re.sub(r"\{/lib/x86_64-linux-gnu/libsfml-window\.so\.2\.6\}", "{<null>}", block_of_604_bytes())
        self.assertEqual(kept_blocks(report_of(block)), [604])

    def test_report_without_modules_on_its_frames_is_kept_whole(self):
        text = re.sub(r" \{[^{}]*\}$", "", captured(), flags=re.MULTILINE)
        self.assertEqual(len(kept_blocks(text)), 6)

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
