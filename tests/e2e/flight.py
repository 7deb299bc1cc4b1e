"""A short scripted flight of the whole program, meant for a ThreadSanitizer build: it waits for
the initial build, strafes back and forth across the fine ring's cell boundary at x = 0 (the start
position sits on it), flies forward and back across z = 0 and turns the view with the right button
held, so that the Terrain thread runs several streaming passes while the main thread uploads and
draws. It checks that every leg ran a pass that rebuilt blocks, that the program ends with exit
status 0 when closed, and (through the harness) that it wrote no sanitizer report.

Blocks build their meshes off the main thread, and nothing else off it does much work: the main
thread alone uploads, draws (with LP_NUM_THREADS=0 the rasteriser too) and clamps the camera. So
the processor time the program spends outside its main thread, summed over threads alive and ended
(the kernel keeps both in /proc), is time spent building blocks, however the threads library runs
them: a thread per launch, a pool, or anything else."""

import os
import time
import unittest

from quillmoor_e2e import ProgramTestCase

# The fine ring's cells are 100 world units and the camera flies 10 units a second from
# (0, 10, 10), on the cell boundary x = 0 and 10 units from z = 0: each leg below crosses one
# boundary (A leaves cell x = 0, D comes back, W crosses z = 0 forward and down, S back again).
# The view turns before W, 18 degrees right (0.15 degrees a pixel), so W still crosses z = 0.
LEGS = [("a", 1.5), ("d", 3.0), ("turn", 0.0), ("w", 3.0), ("s", 3.0)]
# Time allowed for a streaming pass to end (seconds); it waits for the main thread to upload every
# block it rebuilds.
PASS_TIMEOUT = 300
# The longest a key is held while waiting for the rebuild it must start (seconds).
HOLD_TIMEOUT = 120
# Work off the main thread has ended once it grows by no more than QUIET_CPU seconds over
# QUIET_SECONDS: the audio library's mixer and a pass that finds nothing to rebuild cost far less.
QUIET_SECONDS = 2.0
QUIET_CPU = 0.03
# x = 0 and z = 0 are cell boundaries of all three rings, so each leg rebuilds a face of each: 25
# fine blocks of 20 samples a side, 25 middle ones of 14 and 49 coarse ones of 12, some 18 % of
# the initial build's samples (343 blocks of 12, 125 of 14, 125 of 20), and it measures 18 to 35 %
# here, with or without ThreadSanitizer. A move that crosses no boundary measures under 2 %. The
# share holds in any build type and on any machine.
REBUILD_SHARE = 0.06
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(stat_path):
    """User plus system time from a /proc stat file."""
    with open(stat_path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / float(TICKS)


class ThreadedFlight(ProgramTestCase):
    def off_main_cpu(self, program):
        """Processor seconds the program has spent outside its main thread so far."""
        pid = program.process.pid
        if program.process.poll() is not None:
            self.fail("the program ended during the flight, exit status %s" % program.process.returncode)
        try:
            main = cpu_seconds("/proc/%d/task/%d/stat" % (pid, pid))
            whole = cpu_seconds("/proc/%d/stat" % pid)
        except (FileNotFoundError, ProcessLookupError):
            self.fail("the program ended during the flight, exit status %s" % program.process.poll())
        return whole - main

    def hold(self, program, key, seconds, started):
        """Holds the key for at least the given time, and on until the program has begun to rebuild
        blocks (work off the main thread beyond `started` seconds) or HOLD_TIMEOUT has passed: a
        slow machine or emulator may draw a frame less often than the minimum hold, and only a frame
        that sees the key held moves the camera."""
        begun = time.time()
        before = self.off_main_cpu(program)
        program.key_down(key)
        try:
            while time.time() - begun < HOLD_TIMEOUT:
                moved = self.off_main_cpu(program) - before  # fails once the program has ended
                if time.time() - begun >= seconds and moved > started:
                    break
                time.sleep(0.05)
        finally:
            program.key_up(key)

    def wait_until_quiet(self, program):
        """Waits until the work off the main thread has ended; returns the time it had used then."""
        samples = []
        begun = time.time()
        while time.time() - begun < PASS_TIMEOUT:
            samples.append((time.time(), self.off_main_cpu(program)))
            early = [cpu for moment, cpu in samples if moment <= samples[-1][0] - QUIET_SECONDS]
            if early and samples[-1][1] - early[-1] <= QUIET_CPU:
                return early[-1]
            time.sleep(0.25)
        self.fail("the work off the main thread did not end within %d s" % PASS_TIMEOUT)

    def test_flight_across_cells_streams_the_rings(self):
        program = self.start()
        program.wait_for_window(timeout=300)
        program.wait_for_terrain(timeout=600)
        initial_build = self.wait_until_quiet(program)
        print("initial build: %.2f s off the main thread" % initial_build, flush=True)
        for key, seconds in LEGS:
            if key == "turn":
                program.drag_look(20, -5)
                continue
            before = self.off_main_cpu(program)
            self.hold(program, key, seconds, started=REBUILD_SHARE * initial_build / 4)
            spent = self.wait_until_quiet(program) - before
            print("%s held %.1f s: %.2f s off the main thread" % (key, seconds, spent), flush=True)
            self.assertGreater(spent, REBUILD_SHARE * initial_build,
                               "crossing a cell with %s rebuilt no blocks" % key)
        program.close()
        self.assertEqual(program.wait_for_exit(timeout=300), 0)


if __name__ == "__main__":
    unittest.main()
