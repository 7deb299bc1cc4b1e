"""The real program recorded with apitrace under each forced drawing way: per frame, the OpenGL
state it reads back, the query results it waits for and the times it turns the alpha test on. The
gpu way must do none of these in any frame; no way reads back state the program set itself. Also:
an unknown QUILLMOOR_DRAWING gives one line on standard error and the program runs as usual."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

if not os.environ.get("QUILLMOOR_TRACE_DISPLAY"):
    # An X display as every end-to-end test has one: the caller's, or a private Xvfb.
    os.environ["QUILLMOOR_TRACE_DISPLAY"] = "1"
    os.execvp(os.path.join(ROOT, "scripts", "with-display.sh"),
              ["with-display.sh", sys.executable] + sys.argv)

sys.path.insert(0, HERE)
from quillmoor_e2e import EMULATOR, RUN_DIR, ProgramTestCase  # noqa: E402

CALL = re.compile(r"^\d+ (\w+)\((.*)\)")
SETTINGS = ("[settings]\nfullscreen false\nwindowed_width 800\nwindowed_height 600\n"
            "AA_level 4\nframerate_limit 0\n")
MEASURED_FRAMES = 8  # frames with terrain, after the first ones have settled


def frame_counts(dump_lines):
    """Per frame (calls up to a buffer swap): state reads, query waits, alpha-test enables and
    terrain draws."""
    frames = []
    current = dict(reads=0, waits=0, alpha=0, draws=0)
    for line in dump_lines:
        match = CALL.match(line)
        if not match:
            continue
        name, arguments = match.groups()
        if name.startswith("glXSwapBuffers"):
            frames.append(current)
            current = dict(reads=0, waits=0, alpha=0, draws=0)
        elif name.startswith("glGetQueryObject") and "GL_QUERY_RESULT_AVAILABLE" not in arguments:
            current["waits"] += 1
        elif name.startswith("glBeginConditionalRender") and "_WAIT" in arguments and "NO_WAIT" not in arguments:
            current["waits"] += 1
        elif name.startswith("glGet") and name not in ("glGetError", "glGetString", "glGetStringi"):
            current["reads"] += 1
        elif name.startswith("glIsEnabled"):
            current["reads"] += 1
        elif name == "glEnable" and "GL_ALPHA_TEST" in arguments:
            current["alpha"] += 1
        elif name == "glDrawElements":
            current["draws"] += 1
    return frames


@unittest.skipUnless(shutil.which("apitrace"), "apitrace is not installed (Debian package apitrace)")
@unittest.skipIf(EMULATOR, "apitrace records programs of this machine's architecture only: its wrapper "
                 "library cannot be loaded into an emulated program")
class DrawingWaysRecorded(ProgramTestCase):
    def traced_frames(self, way):
        directory = tempfile.mkdtemp(prefix="quillmoor-trace-")
        self.addCleanup(shutil.rmtree, directory, True)
        run = os.path.join(directory, "run")
        shutil.copytree(RUN_DIR, run)
        with open(os.path.join(run, "resources/config/settings.ini"), "w") as f:
            f.write(SETTINGS)
        trace = os.path.join(directory, "frames.trace")
        environment = dict(os.environ, QUILLMOOR_DRAWING=way)
        program = self.start(command=["apitrace", "trace", "--output", trace, "./quillmoor"], cwd=run,
                             environment=environment)
        program.wait_for_window()
        program.wait_for_terrain()
        # The terrain is on screen; let more frames through, then close politely.
        time.sleep(2.0)
        program.close()
        self.assertEqual(program.wait_for_exit(), 0, program.stderr())
        dump = subprocess.run(["apitrace", "dump", "--color=never", trace], capture_output=True, text=True,
                              check=True)
        frames = [f for f in frame_counts(dump.stdout.splitlines()) if f["draws"] > 0]
        self.assertGreaterEqual(len(frames), MEASURED_FRAMES + 2, "too few frames with terrain were recorded")
        # The last frames: the terrain has settled, as it has for a user after the first second.
        measured = frames[-MEASURED_FRAMES - 1:-1]
        totals = {key: sum(f[key] for f in measured) / len(measured) for key in ("reads", "waits", "alpha")}
        print("%s way, per frame over %d frames: %.1f state reads, %.1f query waits, %.1f alpha-test enables"
              % (way, len(measured), totals["reads"], totals["waits"], totals["alpha"]), file=sys.stderr)
        return measured

    def test_the_gpu_way_reads_nothing_back_and_never_enables_the_alpha_test(self):
        for number, frame in enumerate(self.traced_frames("gpu")):
            self.assertEqual(frame["reads"], 0, "state reads in frame %d" % number)
            self.assertEqual(frame["waits"], 0, "query waits in frame %d" % number)
            self.assertEqual(frame["alpha"], 0, "alpha test enabled in frame %d" % number)

    def test_no_way_reads_back_state_it_set(self):
        for way in ("software", "reference"):
            frames = self.traced_frames(way)
            for number, frame in enumerate(frames):
                self.assertEqual(frame["reads"], 0, "%s way: state reads in frame %d" % (way, number))
                if way == "reference":
                    self.assertEqual(frame["waits"] + frame["alpha"], 0, "reference way, frame %d" % number)


class UnknownWay(ProgramTestCase):
    def test_an_unknown_value_gives_one_line_and_the_program_runs(self):
        program = self.start(environment=dict(os.environ, QUILLMOOR_DRAWING="fastest"))
        program.wait_for_window()
        program.wait_for_terrain()
        program.close()
        self.assertEqual(program.wait_for_exit(), 0)
        lines = [line for line in program.stderr().splitlines() if "QUILLMOOR_DRAWING" in line]
        self.assertEqual(len(lines), 1, program.stderr())
        self.assertIn("fastest", lines[0])
        self.assertIn("OpenGL Ver.: ", program.stdout())


if __name__ == "__main__":
    unittest.main(verbosity=2)
