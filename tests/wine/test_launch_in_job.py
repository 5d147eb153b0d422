"""A run inside a deployment engine's job: the engine starts the program
in a job object that allows no breakaway, as engines do to track and end
what they started. The outside uninstaller is started inside that job too:
a launch that asked to leave the job would be refused (Windows and Wine
both answer such a request with error 5), and the product's own
uninstall would never run."""

import os
import shutil
import unittest

from winekit import agent, harness, run_report, tree, wine_base


class LaunchInJobTest(unittest.TestCase):

    def test_the_outside_uninstaller_starts_inside_a_job(self):
        with harness.Prefix("launch-in-job") as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            tree.lay_out(install_dir, ["LOG/agent.log", "DRINFO/disk.inf",
                                       "run.tmp", "DeIsL1.isu"])
            agent.install_registry(prefix)
            runner = prefix.standin("job_runner")
            shutil.copy(os.path.join(wine_base.build_dir(), "standins",
                                     "job_runner.exe"), prefix.unix(runner))
            done = prefix.wine([runner, "C:\\" + harness.PROGRAM])
            self.assertEqual(done.stdout.splitlines(), ["in-job 1", "exit 1"],
                             done.stderr)
            lines = run_report.report_lines(prefix)
            self.assertIn("Outside uninstaller: started; command line: " +
                          prefix.windows_dir + r"\uninst.exe -a -f" +
                          agent.INSTALL_DIR + r"\DeIsL1.isu", lines)
            self.assertEqual(lines[-1], "Result: complete")
            _, launched = prefix.wait_for_record(prefix.uninst_record,
                                                 "launched")
            self.assertEqual(launched, "launched console=0 " +
                             prefix.windows_dir + r"\uninst.exe -a -f" +
                             agent.INSTALL_DIR + r"\DeIsL1.isu")

    def test_with_wait_its_own_job_nests_in_the_engines(self):
        """Jobs nest (Windows 8 and later, and Wine 8): a run inside the
        engine's job still puts the uninstaller in a job of its own, and
        waits for the child that one starts after it has exited."""
        with harness.Prefix("wait-in-job") as prefix:
            tree.lay_out(prefix.unix(agent.INSTALL_DIR),
                         ["LOG/agent.log", "DeIsL1.isu"])
            agent.install_registry(prefix)
            with open(prefix.unix(prefix.windows_dir + r"\uninst.behaviour"),
                      "w") as file:
                file.write("linger 0 child 3000")
            runner = prefix.standin("job_runner")
            shutil.copy(os.path.join(wine_base.build_dir(), "standins",
                                     "job_runner.exe"), prefix.unix(runner))
            done = prefix.wine([runner, "C:\\" + harness.PROGRAM, "/Wait"])
            self.assertEqual(done.stdout.splitlines(), ["in-job 1", "exit 1"],
                             done.stderr)
            events = [text for _, text in prefix.records(prefix.uninst_record)]
            self.assertEqual(events[-1], "child exit", events)
            lines = run_report.report_lines(prefix)
            # The wait's line comes before the registry's removal.
            waits = [line for line in lines
                     if line.startswith("Outside uninstaller: ended ")]
            self.assertEqual(len(waits), 1, lines)
            self.assertRegex(waits[0], r"^Outside uninstaller: ended with "
                             r"status 0 after [3-9] s \(it and the processes "
                             r"it starts, through a job object\)$")
            self.assertEqual(lines[-1], "Result: complete")


if __name__ == "__main__":
    harness.main()
