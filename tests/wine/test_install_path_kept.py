"""A file kept in use keeps the install path for the next run. A log
viewer holds LOG\\day1\\viewer.log open without sharing its deletion: the
first run keeps it, says it kept the install path (value Path and the keys
above it) and is incomplete; once the viewer lets go, the next run finds
the path, finishes the cleanup, removes the whole tree and is complete."""

import os
import unittest

from winekit import agent, harness, tree
from winekit.run_report import report_lines, reports

ENTRIES = ["LOG/", "LOG/agent.log", "LOG/day1/", "LOG/day1/viewer.log",
           "DRINFO/", "DRINFO/disk.inf", "run.tmp", "DeIsL1.isu"]
VIEWER_LOG = agent.INSTALL_DIR + r"\LOG\day1\viewer.log"
COMMON = "HKLM\\" + agent.COMMON_KEY
KEPT = (", for the next run to finish what this run left (the Result line "
        "says what)")


class KeptInstallPathTest(unittest.TestCase):

    def test_a_file_held_open_is_finished_by_the_next_run(self):
        with harness.Prefix("install-path-kept") as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            tree.lay_out(install_dir, ENTRIES)
            agent.install_registry(prefix)
            # An outside uninstaller that ends at once and leaves its log,
            # so that the next run starts one of its own.
            with open(prefix.unix(prefix.windows_dir +
                                  r"\uninst.behaviour"), "w") as file:
                file.write("linger 0 keeplog")
            holder = prefix.record_path("viewer")
            prefix.spawn([prefix.standin("fixture"), "hold", VIEWER_LOG,
                          holder])
            prefix.wait_for_record(holder, "held")

            first = prefix.run_program()
            self.assertEqual(first.status, 1, first.stderr)
            lines = report_lines(prefix)
            self.assertRegex(
                [line for line in lines if line.startswith("    kept: ")][0],
                r"viewer\.log \(in use \(error 32: ")
            self.assertIn("Registry key %s: kept: it holds the install path "
                          "(value Path)%s" % (COMMON, KEPT), lines)
            self.assertIn("Registry key HKLM\\%s: kept: it leads to the "
                          "install path%s" % (agent.AGENT_KEY, KEPT), lines)
            self.assertEqual(lines[-1], "Result: incomplete: registry install "
                             "path (kept for the next run), LOG")
            self.assertRegex(lines[-2], r"^Remains: service no, registry tree "
                             r"install path kept for the next run, product "
                             r"entry no, LOG [1-9]\d* kept, ")
            self.assertEqual(agent.dump_maker_key(prefix), [
                r"key SOFTWARE\kelvarn",
                r"key SOFTWARE\kelvarn\brimvaleagent",
                r"key SOFTWARE\kelvarn\brimvaleagent\currentversion",
                r"key SOFTWARE\kelvarn\brimvaleagent\currentversion\common",
                r"value SOFTWARE\kelvarn\brimvaleagent\currentversion\common "
                r"Path=sz:" + agent.INSTALL_DIR,
            ])
            self.assertTrue(os.path.exists(prefix.unix(VIEWER_LOG)))

            # The viewer lets go; the next run finishes the cleanup.
            with open(prefix.unix(holder + ".release"), "w"):
                pass
            prefix.wait_for_record(holder, "released")
            for report in reports(prefix.drive_c):
                os.remove(report)
            second = prefix.run_program()
            self.assertEqual(second.status, 1, second.stderr)
            lines = report_lines(prefix)
            self.assertEqual(list(tree.snapshot(install_dir)),
                             ["DeIsL1.isu"])
            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
            self.assertIn('Install directory: "%s" (value Path of %s)' %
                          (agent.INSTALL_DIR, COMMON), lines)
            self.assertEqual(lines[-1], "Result: complete")


if __name__ == "__main__":
    harness.main()
