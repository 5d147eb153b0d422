"""/DeleteAtRestart and /Wait on the real platform.

Two files a log viewer holds open stay after a run without the switch,
which asks nothing of the restart; a run with it schedules them and their
emptied directories for deletion at the next restart (Wine writes the same
PendingFileRenameOperations value as Windows), says so, keeps the install
path and needs a restart; a retry before the restart finds them pending
and needs it still; `wineboot -r` then deletes them and nothing else, but
for a file written into a scheduled directory, which the run after it
deletes, completing the uninstall with the install path gone.

With /Wait the run ends after the outside uninstaller it started: one that
runs a few seconds and ends with a status, one that starts a child and
exits at once (the child is in the run's job and is waited for too), and
one that never ends, which a test build with a fast clock gives up on at
the bound of /Wait=1."""

import os
import re
import unittest

from winekit import agent, harness, run_report, tree
from winekit.run_report import report_lines, reports

ENTRIES = ["LOG/agent.log", "LOG/day1/viewer.log", "DRINFO/disk.inf",
           "DRINFO/held.inf", "run.tmp", "bin/agent.exe", "DeIsL1.isu"]
HELD = [agent.INSTALL_DIR + r"\LOG\day1\viewer.log",
        agent.INSTALL_DIR + r"\DRINFO\held.inf"]
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
IN_JOB = " (it and the processes it starts, through a job object)"
REINSTALL = ("Restart before reinstalling to the same path: the deletions "
             "pending there go by name at the restart, and would take the "
             "new install's files of the same names")


def pending_renames(prefix):
    status, output = agent.reg_tool(prefix, "query", SESSION_MANAGER, "/v",
                                    "PendingFileRenameOperations")
    return output if status == 0 else ""


class DeleteAtRestartTest(unittest.TestCase):

    def test_held_files_go_at_the_next_restart(self):
        with harness.Prefix("delete-at-restart") as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            tree.lay_out(install_dir, ENTRIES)
            agent.install_registry(prefix)
            # An outside uninstaller that ends at once and leaves its log,
            # so that each run starts one of its own.
            with open(prefix.unix(prefix.windows_dir +
                                  r"\uninst.behaviour"), "w") as file:
                file.write("linger 0 keeplog")
            record = prefix.record_path("holder")
            until = prefix.record_path("holder.release")
            prefix.spawn([prefix.standin("file_holder"), "--record", record,
                          "--until", until] + HELD)
            prefix.wait_for_record(record, "held 2")

            # Without the switch: kept, and nothing asked of the restart.
            first = prefix.run_program()
            self.assertEqual(first.status, 1, first.stderr)
            lines = report_lines(prefix)
            self.assertEqual(lines[-1], "Result: incomplete: registry "
                             "install path (kept for the next run), LOG, "
                             "DRINFO")
            self.assertEqual(pending_renames(prefix), "")
            for report in reports(prefix.drive_c):
                os.remove(report)

            # With it: scheduled, files before their directories.
            second = prefix.run_program(
                arguments=["/DeleteAtRestart", "/StandardExitCodes"])
            # 3010, as a Unix parent sees it (modulo 256).
            self.assertEqual(second.status, 3010 % 256, second.stderr)
            lines = report_lines(prefix)
            self.assertIn("  LOG: 0 files and 0 directories deleted, 0 files "
                          "and 0 directories kept, 1 file and 2 directories "
                          "at the next restart", lines)
            self.assertIn("    goes at the next restart: %s\\LOG\\day1 (after "
                          "what it holds)" % agent.INSTALL_DIR, lines)
            self.assertTrue(any(re.fullmatch(
                r"    goes at the next restart: .*\\DRINFO\\held\.inf \(in "
                r"use \(error 32: .*\); deleted as it starts\)", line)
                for line in lines), lines)
            # The install path stays for the run after the restart, which
            # looks again at what the restart was to delete.
            self.assertEqual(lines[-1], "Result: restart needed: registry "
                             "install path (kept for the run after the "
                             "restart), LOG (3 at the next restart), DRINFO "
                             "(2 at the next restart), deletions pending at "
                             "the next restart 5")
            self.assertIn(REINSTALL, lines)
            self.assertEqual(agent.dump_maker_key(prefix)[-1],
                             r"value SOFTWARE\kelvarn\brimvaleagent"
                             r"\currentversion\common Path=sz:" +
                             agent.INSTALL_DIR)
            # Each deletion is a name and an empty new name, in order.
            pending = pending_renames(prefix).split("REG_MULTI_SZ")[-1]
            names = [name for name in pending.strip().split("\\0")
                     if name]
            agent_dir = "\\??\\" + agent.INSTALL_DIR
            self.assertEqual(names, [agent_dir + r"\LOG\day1\viewer.log",
                                     agent_dir + r"\LOG\day1",
                                     agent_dir + r"\LOG",
                                     agent_dir + r"\DRINFO\held.inf",
                                     agent_dir + r"\DRINFO"], pending)
            for report in reports(prefix.drive_c):
                os.remove(report)

            # A retry before the restart, the files still held: the
            # deletions are found pending, asked for no second time.
            retry = prefix.run_program(
                arguments=["/DeleteAtRestart", "/StandardExitCodes"])
            self.assertEqual(retry.status, 3010 % 256, retry.stderr)
            lines = report_lines(prefix)
            self.assertIn("Deletions pending at the next restart in the "
                          "install directory: 5: %s\\LOG\\day1\\viewer.log, "
                          "%s\\LOG\\day1, %s\\LOG and 2 more"
                          % ((agent.INSTALL_DIR,) * 3), lines)
            self.assertEqual(lines[-1], "Result: restart needed: registry "
                             "install path (kept for the run after the "
                             "restart), LOG (3 at the next restart), DRINFO "
                             "(2 at the next restart), deletions pending at "
                             "the next restart 5")
            self.assertIn(REINSTALL, lines)
            self.assertEqual(
                [name for name in pending_renames(prefix).split(
                    "REG_MULTI_SZ")[-1].strip().split("\\0") if name],
                names)
            for report in reports(prefix.drive_c):
                os.remove(report)

            # The viewer ends and writes one more file into a scheduled
            # directory; the restart deletes what was scheduled, all but
            # that directory and what leads to it.
            with open(prefix.unix(until), "w"):
                pass
            prefix.wait_for_record(record, "released")
            self.assertTrue(os.path.exists(prefix.unix(HELD[0])))
            tree.lay_out(install_dir, ["LOG/day1/late.log"])
            boot = prefix.wine(["wineboot", "-r"], timeout=120)
            self.assertEqual(boot.status, 0, boot.stderr)
            self.assertEqual(sorted(tree.snapshot(install_dir)),
                             ["DeIsL1.isu", "LOG", "LOG/day1",
                              "LOG/day1/late.log", "bin", "bin/agent.exe"])
            self.assertEqual(pending_renames(prefix), "")

            # The run after the restart finds nothing pending, deletes the
            # late file and, nothing of the agent left, the install path.
            after = prefix.run_program(
                arguments=["/DeleteAtRestart", "/StandardExitCodes"])
            self.assertEqual(after.status, 0, after.stderr)
            lines = report_lines(prefix)
            self.assertEqual(lines[-1], "Result: complete")
            self.assertNotIn(REINSTALL, lines)
            self.assertEqual(sorted(tree.snapshot(install_dir)),
                             ["DeIsL1.isu", "bin", "bin/agent.exe"])
            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])


class WaitTest(unittest.TestCase):

    def run_waiting(self, name, behaviour, arguments,
                    program=harness.PROGRAM):
        """A run with the outside uninstaller stand-in behaving as told;
        its report's lines and the stand-in's record."""
        with harness.Prefix(name, program=program) as prefix:
            tree.lay_out(prefix.unix(agent.INSTALL_DIR),
                         ["LOG/agent.log", "DeIsL1.isu"])
            agent.install_registry(prefix)
            with open(prefix.unix(prefix.windows_dir +
                                  r"\uninst.behaviour"), "w") as file:
                file.write(behaviour)
            run = prefix.run_program(arguments=arguments, timeout=120)
            self.assertEqual(run.status, 1, run.stderr)
            lines = run_report.all_lines(prefix)
            self.assertTrue(lines[-1].startswith("Finished: "), lines)
            return report_lines(prefix), [
                text for _, text in prefix.records(prefix.uninst_record)]

    def test_an_uninstaller_that_ends_with_a_status(self):
        lines, events = self.run_waiting("wait-status", "linger 3000 status 7",
                                         ["/Wait"])
        # It had ended when the run did, and the run says how.
        self.assertEqual(events[-1], "exit", events)
        wait = [line for line in lines
                if line.startswith("Outside uninstaller: ended ")]
        self.assertEqual(len(wait), 1, lines)
        self.assertRegex(wait[0], r"^Outside uninstaller: ended with status "
                         r"7 after [3-9] s" + re.escape(IN_JOB) + "$")
        self.assertRegex(lines[-2], r", outside uninstaller ended with "
                         r"status 7 after [3-9] s, ")
        # Its status judged: a failure, which the next run looks at again.
        self.assertEqual(lines[-1], "Result: incomplete: registry install "
                         "path (kept for the next run), outside uninstaller "
                         "ended with status 7")

    def test_a_child_of_the_uninstaller_is_waited_for(self):
        lines, events = self.run_waiting("wait-child", "linger 0 child 4000",
                                         ["-wait=5"])
        self.assertEqual(events[-1], "child exit", events)
        self.assertTrue(any(re.fullmatch(
            r"Outside uninstaller: ended with status 0 after [4-9] s" +
            re.escape(IN_JOB), line) for line in lines), lines)
        self.assertEqual(lines[-1], "Result: complete")

    def test_an_uninstaller_that_never_ends(self):
        lines, events = self.run_waiting(
            "wait-forever", "forever", ["/Wait=1"],
            program="UninstallAgentShortUninstallerWait.exe")
        self.assertNotIn("exit", events)
        self.assertIn("Outside uninstaller: still running after 1 minute" +
                      IN_JOB, lines)
        self.assertRegex(lines[-2], r", outside uninstaller still running "
                         r"after 1 minute, ")
        self.assertEqual(lines[-1], "Result: incomplete: registry install "
                         "path (kept for the next run), outside uninstaller "
                         "still running")


if __name__ == "__main__":
    harness.main()
