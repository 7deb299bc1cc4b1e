"""scripts/with-display.sh started several times at once, as CI's side-by-side legs start it, with no
display set: each run must get a server of its own that lasts as long as its command, whichever
run ends first."""

import os
import subprocess
import unittest

SCRIPT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                       "scripts", "with-display.sh"))


class StartedTogether(unittest.TestCase):
    def test_each_run_keeps_a_server_of_its_own(self):
        environment = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        # Run N prints its display, waits N half-seconds, so that the runs end one after the other,
        # then says whether its display still answers.
        command = 'echo "$DISPLAY"; sleep "$1"; xdpyinfo >/dev/null 2>&1 && echo answers || echo lost'
        runs = [subprocess.Popen([SCRIPT, "sh", "-c", command, "run", str(0.5 * index)], env=environment,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                for index in range(12)]
        results = [run.communicate(timeout=120) + (run.returncode,) for run in runs]
        for output, errors, status in results:
            self.assertEqual(status, 0, errors)
        displays = [output.split()[0] for output, _, _ in results]
        self.assertEqual(len(set(displays)), len(displays), displays)
        self.assertEqual([output.split()[1] for output, _, _ in results], ["answers"] * len(runs), displays)


if __name__ == "__main__":
    unittest.main()
