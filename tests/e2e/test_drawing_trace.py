"""The real program recorded with apitrace under each forced drawing way, at antialiasing level 4
from the start pose, where the fine ring covers the view: per frame, the OpenGL state it reads back,
the query results it waits for, the times it turns the alpha test on, the occlusion queries it
begins and the draws it makes under a query's condition. The gpu way must do none of the waiting,
reading or alpha testing in any frame; no way reads back state the program set itself; the software
way, in a multisampled window, runs its late depth test and its hidden-block tests in every frame,
with conditional rendering where the context offers it (OpenGL 3.0 or NV_conditional_render). A fixed number of frames with
terrain is measured, whatever the machine's speed. Every recording must call only entry points that
the context offers: those of its OpenGL version or of an extension its GL_EXTENSIONS lists. ctest also
runs this file on a context limited to OpenGL 2.1 (MESA_GL_VERSION_OVERRIDE), as Mesa's V3D driver on
the Raspberry Pi gives one; there conditional rendering comes through NV_conditional_render. Also: an
unknown QUILLMOOR_DRAWING gives one line on standard error and the program runs as usual."""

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
from gl_entry_points import context_of, entry_points_not_offered, version_tuple  # noqa: E402
from quillmoor_e2e import EMULATOR, RUN_DIR, ProgramTestCase  # noqa: E402

CALL = re.compile(r"^\d+ (\w+)\((.*)\)")
SETTINGS = ("[settings]\nfullscreen false\nwindowed_width 800\nwindowed_height 600\n"
            "AA_level 4\nframerate_limit 0\n")
# Frames with terrain passed over before measuring: the first counts the fine ring's coverage, the
# second draws every middle and coarse block under a count, and from the third on the blocks that
# added nothing are tested and left out.
SETTLE_FRAMES = 4
MEASURED_FRAMES = 8
TRACE_TIMEOUT = 300  # seconds for the frames to be recorded; a slow machine only takes longer
SAMPLES = re.compile(r"^\d+ glGetIntegerv\(pname = GL_SAMPLES, params = &(\d+)\)", re.MULTILINE)
# The version a run forces on Mesa, which the recorded context must then report.
FORCED_VERSION = os.environ.get("MESA_GL_VERSION_OVERRIDE", "")


def new_frame():
    return dict(reads=0, waits=0, alpha=0, draws=0, queries=0, conditional=0)


def frame_counts(dump_lines):
    """Per frame (calls up to a buffer swap): state reads, query waits, alpha-test enables, terrain
    draws, occlusion queries begun and conditional renders begun."""
    frames = []
    current = new_frame()
    for line in dump_lines:
        match = CALL.match(line)
        if not match:
            continue
        name, arguments = match.groups()
        if name.startswith("glXSwapBuffers"):
            frames.append(current)
            current = new_frame()
        elif name.startswith("glGetQueryObject") and "GL_QUERY_RESULT_AVAILABLE" not in arguments:
            current["waits"] += 1
        elif name.startswith("glBeginConditionalRender"):
            current["conditional"] += 1
            if "_WAIT" in arguments and "NO_WAIT" not in arguments:
                current["waits"] += 1
        elif name.startswith("glBeginQuery"):
            current["queries"] += 1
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
    @staticmethod
    def frames_with_terrain(trace):
        """The recorded frames that drew terrain, so far: the trace can be read while it grows."""
        dump = subprocess.run(["apitrace", "dump", "--color=never", "--grep=^(glXSwapBuffers|glDrawElements)$",
                               trace], capture_output=True, text=True)
        return len([f for f in frame_counts(dump.stdout.splitlines()) if f["draws"] > 0])

    def traced_frames(self, way):
        """The measured frames of a recording under the way, and what the context reported: its
        samples, its version and its extensions. The recording must call no entry point the context
        lacks."""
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
        # The terrain is on screen; wait until the frames to measure and one more are recorded,
        # then close politely.
        deadline = time.time() + TRACE_TIMEOUT
        while self.frames_with_terrain(trace) < SETTLE_FRAMES + MEASURED_FRAMES + 1:
            self.assertLess(time.time(), deadline, "too few frames with terrain were recorded")
            self.assertIsNone(program.process.poll(), "the program ended:\n" + program.stderr())
            time.sleep(0.5)
        program.close()
        self.assertEqual(program.wait_for_exit(), 0, program.stderr())
        # Verbose: the strings the context reported (GL_VERSION, GL_EXTENSIONS) are recorded too.
        dump = subprocess.run(["apitrace", "dump", "--verbose", "--color=never", trace], capture_output=True,
                              text=True, check=True)
        lines = dump.stdout.splitlines()
        version, extensions = context_of(lines)
        self.assertIsNotNone(version, "the context's version is read at start-up")
        if FORCED_VERSION:
            self.assertTrue(version.startswith(FORCED_VERSION + " "),
                            "MESA_GL_VERSION_OVERRIDE=%s gave a context of %s" % (FORCED_VERSION, version))
        missing, _ = entry_points_not_offered(lines)
        self.assertEqual(missing, {}, "the %s way called entry points that a context of %s does not offer "
                         "(each with the sections of GLEW's header that bring it): %s"
                         % (way, version, ", ".join("%s (%s)" % (name, " or ".join(owners))
                                                    for name, owners in sorted(missing.items()))))
        frames = [f for f in frame_counts(lines) if f["draws"] > 0]
        measured = frames[SETTLE_FRAMES:SETTLE_FRAMES + MEASURED_FRAMES]
        self.assertEqual(len(measured), MEASURED_FRAMES, "too few frames with terrain were recorded")
        samples = SAMPLES.search(dump.stdout)
        self.assertIsNotNone(samples, "the program reads the window's samples once at start-up")
        keys = ("reads", "waits", "alpha", "queries", "conditional")
        totals = {key: sum(f[key] for f in measured) / len(measured) for key in keys}
        print("%s way on %s, %s samples, per frame over %d frames: %.1f state reads, %.1f query waits, "
              "%.1f alpha-test enables, %.1f queries, %.1f conditional renders"
              % (way, version, samples.group(1), len(measured), totals["reads"], totals["waits"], totals["alpha"],
                 totals["queries"], totals["conditional"]), file=sys.stderr)
        return measured, int(samples.group(1)), version, extensions

    def test_the_gpu_way_reads_nothing_back_and_never_enables_the_alpha_test(self):
        frames, _, _, _ = self.traced_frames("gpu")
        for number, frame in enumerate(frames):
            self.assertEqual(frame["reads"], 0, "state reads in frame %d" % number)
            self.assertEqual(frame["waits"], 0, "query waits in frame %d" % number)
            self.assertEqual(frame["alpha"], 0, "alpha test enabled in frame %d" % number)
            self.assertEqual(frame["queries"] + frame["conditional"], 0, "queries in frame %d" % number)

    def test_the_reference_way_reads_nothing_back_and_tests_nothing(self):
        frames, _, _, _ = self.traced_frames("reference")
        for number, frame in enumerate(frames):
            self.assertEqual(frame["reads"], 0, "state reads in frame %d" % number)
            self.assertEqual(frame["waits"] + frame["alpha"] + frame["queries"], 0, "frame %d" % number)

    def test_the_software_way_tests_hidden_blocks_late_in_every_frame_and_reads_no_state(self):
        frames, samples, version, extensions = self.traced_frames("software")
        conditional = version_tuple(version) >= (3, 0) or "GL_NV_conditional_render" in extensions
        if samples <= 1:
            self.skipTest("the X server gave a single-sampled window (GL_SAMPLES %d): the software way "
                          "runs its late depth test and hidden-block tests only with multisampling" % samples)
        for number, frame in enumerate(frames):
            self.assertEqual(frame["reads"], 0, "state reads in frame %d" % number)
            self.assertGreater(frame["alpha"], 0, "no late depth test in frame %d" % number)
            # The fine ring's coverage and at least one hidden-block test.
            self.assertGreater(frame["queries"], 1, "no hidden-block test in frame %d" % number)
            if conditional:
                self.assertGreater(frame["conditional"], 0, "no conditional rendering in frame %d" % number)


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
