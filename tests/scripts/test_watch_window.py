"""scripts/watch-window.sh, which starts the installed program in the release legs, waits for its
window, closes it and waits for its end: every way a program can fail it (never opening a window,
ignoring the close request, ignoring TERM too, dying early, ending badly) ends the watch within its
bounds with status 1, a line naming what happened and the program's last output, and leaves no
process of the program running. Runs on the X display it is given (ctest starts it with
scripts/with-display.sh), which outlives every watch: a program left running would still be there."""

import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

SCRIPTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
TEST_WINDOW = os.environ["QUILLMOOR_TEST_WINDOW"]
# In a cross build the helper programs run through the emulator (empty otherwise).
EMULATOR = shlex.split(os.environ.get("QUILLMOOR_EMULATOR", ""))
# Far below the programs' own lifetimes (ten minutes): a watch that waits for them fails here.
HANG_GUARD_SECONDS = 120


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(") ", 1)[1][0] != "Z"
    except FileNotFoundError:
        return False


class WatchWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.environ.get("DISPLAY"):
            raise AssertionError("no DISPLAY: run this test with scripts/with-display.sh")
        if EMULATOR:
            # The watch starts the close tool by its path: a script that runs it through the emulator.
            folder = tempfile.mkdtemp(prefix="quillmoor-watch-tools-")
            cls.addClassCleanup(shutil.rmtree, folder)
            close_tool = os.path.join(folder, "close_window")
            with open(close_tool, "w") as f:
                f.write('#!/bin/sh\nexec %s "$@"\n' % shlex.join(EMULATOR + [os.environ["QUILLMOOR_CLOSE_WINDOW"]]))
            os.chmod(close_tool, 0o755)
            os.environ["QUILLMOOR_CLOSE_WINDOW"] = close_tool

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quillmoor-watch-")
        self.title = "Watched window %d.%s" % (os.getpid(), self.id().rsplit(".", 1)[-1])
        self.pids = os.path.join(self.folder, "pids")

    def watch(self, program, *options):
        """Runs the watch against a shell command that records the PIDs of what it starts; returns the
        watch's status and output."""
        command = "echo $$ >> %s; %s" % (self.pids, program)
        result = subprocess.run(
            [os.path.join(SCRIPTS, "watch-window.sh"),
             "--open-seconds", "5", "--run-seconds", "1", "--exit-seconds", "3", "--stop-seconds", "3", *options,
             self.title, "sh", "-c", command],
            capture_output=True, text=True, timeout=HANG_GUARD_SECONDS)
        with open(self.pids) as f:
            started = [int(line) for line in f.read().split()]
        self.assertTrue(started)
        for pid in started:
            self.assertFalse(alive(pid), "the watched program %d is still running" % pid)
        return result.returncode, result.stdout + result.stderr

    def window(self, on_close="0"):
        """A window started as a child of the shell, as the release leg's root starts the program."""
        return "%s '%s' %s & echo $! >> %s; wait $!" % (shlex.join(EMULATOR + [TEST_WINDOW]), self.title, on_close,
                                                         self.pids)

    def test_every_failure_ends_within_its_bounds_and_names_what_happened(self):
        cases = [
            ("never opens a window", "echo loading the world; exec sleep 600",
             "did not open within 5 s", "loading the world"),
            ("ends before its window opens", "echo cannot open the display; exit 3",
             "ended with status 3 before its window", "cannot open the display"),
            ("ignores the close request", self.window("ignore"),
             "did not end within 3 s of the close request", "test_window: asked to close"),
            ("ignores the close request and TERM", "trap '' TERM; " + self.window("ignore"),
             "did not end within 3 s of TERM", "test_window: asked to close"),
            ("ends with a failure when closed", self.window("4"),
             "ended with status 4 after the close request", "test_window: asked to close"),
        ]
        for name, program, what, last_output in cases:
            with self.subTest(name):
                if os.path.exists(self.pids):
                    os.remove(self.pids)
                status, output = self.watch(program)
                self.assertEqual(status, 1, output)
                self.assertIn(what, output)
                self.assertIn(last_output, output)

    def test_program_that_closes_politely_passes(self):
        status, output = self.watch(self.window())
        self.assertEqual(status, 0, output)
        self.assertIn('the window "%s" opened' % self.title, output)
        self.assertIn("the command ended with status 0", output)

    def test_window_waited_for_only_once_the_program_has_started(self):
        started = os.path.join(self.folder, "started")
        # Preparing takes longer than the window may take to open; the window's bound starts after it.
        status, output = self.watch("sleep 7; touch %s; %s" % (started, self.window()),
                                    "--started", started, "--prepare-seconds", "60")
        self.assertEqual(status, 0, output)
        status, output = self.watch("echo installing; exec sleep 600", "--started", started + ".never",
                                    "--prepare-seconds", "3")
        self.assertEqual(status, 1, output)
        self.assertIn("the program did not start within 3 s", output)
        self.assertIn("installing", output)


if __name__ == "__main__":
    unittest.main()
