"""/DeleteAtRestart and /LOG on the real platform, as a hostile local user
and an administrator would try them.

The swap: a user who can write in a directory of LOG holds a file in it
open; the run must not leave that file to the restart, for the user could
then swap the directory for a link to C:\\ and have the restart (which
deletes by path, with the system's rights) delete a file outside. Wine 8
stores no access list: it makes one from the Unix mode, with an entry for
Everyone from the "other" bits, so a world-writable directory is what a
directory users can write in is there. `wineboot -r` is the restart.

/LOG: inside LOG, three runs in a row, each complete, each report where
the event says; C:\\NUL, a device; an existing directory, which takes the
report under its usual name."""

import os
import re
import shutil
import time
import unittest

from winekit import agent, event_log, harness, run_report, tree

SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
HELD = r"LOG\a\Victim\precious.txt"


def pending_renames(prefix):
    status, output = agent.reg_tool(prefix, "query", SESSION_MANAGER, "/v",
                                    "PendingFileRenameOperations")
    return output if status == 0 else ""


class SwapTest(unittest.TestCase):

    def test_a_directory_others_can_change_keeps_the_held_file(self):
        with harness.Prefix("restart-swap") as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            tree.lay_out(install_dir, ["LOG/a/Victim/precious.txt",
                                       "DeIsL1.isu"])
            agent.install_registry(prefix)
            # Users (Everyone, under Wine) may change LOG\a.
            os.chmod(os.path.join(install_dir, "LOG", "a"), 0o777)
            record = prefix.record_path("holder")
            until = prefix.record_path("holder.release")
            prefix.spawn([prefix.standin("file_holder"), "--record", record,
                          "--until", until,
                          agent.INSTALL_DIR + "\\" + HELD])
            prefix.wait_for_record(record, "held 1")

            run = prefix.run_program(
                arguments=["/DeleteAtRestart", "/StandardExitCodes"])
            lines = run_report.report_lines(prefix)
            pending = pending_renames(prefix)

            # The holder lets go; the user swaps LOG\a for a link to C:\
            # and puts a file where the held one's path now leads.
            with open(prefix.unix(until), "w"):
                pass
            prefix.wait_for_record(record, "released")
            swapped = os.path.join(install_dir, "LOG", "a")
            shutil.move(swapped, swapped + ".old")
            os.symlink(prefix.drive_c, swapped)
            outside = os.path.join(prefix.drive_c, "Victim", "precious.txt")
            os.makedirs(os.path.dirname(outside))
            with open(outside, "w") as file:
                file.write("precious")
            boot = prefix.wine(["wineboot", "-r"], timeout=120)
            self.assertEqual(boot.status, 0, boot.stderr)
            # What the user chose is not deleted; nor was anything asked.
            self.assertTrue(os.path.exists(outside))
            self.assertEqual(run.status, 1603 % 256, run.stderr)
            # Wine words error 32 its own way.
            self.assertTrue(any(re.fullmatch(
                r"    kept: %s \(in use \(error 32: .*\); not scheduled: "
                r"LOG\\a can be changed by Everyone\)"
                % re.escape(agent.INSTALL_DIR + "\\" + HELD), line)
                for line in lines), lines)
            self.assertEqual(pending, "")


class PendingOnceTest(unittest.TestCase):

    def test_runs_before_the_restart_ask_for_each_deletion_once(self):
        """Two runs that keep the install path (a read-only file stays)
        before the restart: the second finds the held file already pending
        in the value Wine writes, and asks nothing again."""
        with harness.Prefix("restart-pending-once") as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            tree.lay_out(install_dir, ["LOG/held.log", "LOG/locked.log",
                                       "DeIsL1.isu"])
            os.chmod(os.path.join(install_dir, "LOG", "locked.log"), 0o444)
            agent.install_registry(prefix)
            held = agent.INSTALL_DIR + r"\LOG\held.log"
            record = prefix.record_path("holder")
            prefix.spawn([prefix.standin("file_holder"), "--record", record,
                          "--until", prefix.record_path("holder.release"),
                          held])
            prefix.wait_for_record(record, "held 1")
            for line in ("  Scheduled for deletion at the next restart: ",
                         "  Already pending for deletion at the next "
                         "restart: "):
                run = prefix.run_program(arguments=["/DeleteAtRestart"])
                self.assertEqual(run.status, 1, run.stderr)
                self.assertIn(line + held, run_report.report_lines(prefix))
                for report in run_report.reports(prefix.drive_c):
                    os.remove(report)
            pending = pending_renames(prefix).split("REG_MULTI_SZ")[-1]
            names = [name for name in pending.strip().split("\\0") if name]
            self.assertEqual(names, ["\\??\\" + held], pending)


class ReportPlaceTest(unittest.TestCase):

    def run_with_log(self, prefix, asked):
        """A run with /LOG=asked on a freshly laid out agent; its status,
        the report's path the event names (Unix side) and its lines."""
        tree.lay_out(prefix.unix(agent.INSTALL_DIR),
                     ["LOG/agent.log", "DRINFO/disk.inf", "DeIsL1.isu",
                      "run.tmp"])
        agent.install_registry(prefix)
        run = prefix.run_program(arguments=["/LOG=" + asked,
                                            "/StandardExitCodes"],
                                 debug="+eventlog")
        entries = event_log.entries(run.stderr)
        self.assertEqual(len(entries), 1, run.stderr)
        # The event's fourth string is the report's path.
        path = prefix.unix(entries[0].strings[3])
        self.assertTrue(os.path.isfile(path), path)
        lines = run_report.split_lines(run_report.file_text(path))[0]
        return run.status, path, lines

    def wait_for_uninstaller_exits(self, prefix, count, timeout=30.0):
        deadline = time.monotonic() + timeout
        while sum(1 for _, text in prefix.records(prefix.uninst_record)
                  if text == "exit") < count:
            self.assertLess(time.monotonic(), deadline,
                            prefix.records(prefix.uninst_record))
            time.sleep(0.05)

    def test_a_log_inside_log_three_runs_in_a_row(self):
        asked = agent.INSTALL_DIR + r"\LOG\uninstall.log"
        with harness.Prefix("report-inside-log") as prefix:
            # Each run lays out a new agent with its log for the outside
            # uninstaller; the stand-in ends at once and is waited for, so
            # that no run finds an earlier one's still running.
            with open(prefix.unix(prefix.windows_dir + r"\uninst.behaviour"),
                      "w") as file:
                file.write("linger 0 keeplog")
            seen = []
            for run in range(3):
                status, path, lines = self.run_with_log(prefix, asked)
                self.wait_for_uninstaller_exits(prefix, run + 1)
                self.assertEqual(status, 0, lines)
                self.assertEqual(lines[-6], "Result: complete")
                self.assertTrue(lines[11].endswith(
                    " (/LOG asked for %s, not used: inside %s\\LOG, which "
                    "the run deletes)" % (asked, agent.INSTALL_DIR)),
                    lines[11])
                self.assertEqual(os.path.dirname(path),
                                 run_report.temp_directory(prefix))
                seen.append(path)
            # Each run's report stayed, none inside what the runs delete.
            for path in seen:
                self.assertTrue(os.path.isfile(path), path)
            self.assertEqual(len(set(seen)), 3)
            self.assertFalse(os.path.exists(prefix.unix(asked)))

    def test_a_log_that_names_a_device(self):
        with harness.Prefix("report-nul") as prefix:
            status, path, lines = self.run_with_log(prefix, r"C:\NUL")
            self.assertEqual(status, 0, lines)
            self.assertEqual(os.path.dirname(path),
                             run_report.temp_directory(prefix))
            self.assertTrue(lines[11].endswith(
                " (/LOG asked for C:\\NUL, not used: it names a device, "
                "not a file)"), lines[11])

    def test_a_log_that_names_a_directory(self):
        with harness.Prefix("report-directory") as prefix:
            # The Windows temporary directory, as Wine spells it on disk.
            folder = prefix.windows_dir + r"\temp"
            status, path, lines = self.run_with_log(prefix, folder)
            self.assertEqual(status, 0, lines)
            self.assertEqual(os.path.dirname(path), prefix.unix(folder))
            self.assertRegex(os.path.basename(path),
                             r"^UninstallAgent-\d{8}-\d{6}-\d+\.log$")
            self.assertTrue(lines[11].endswith(
                " (in the directory /LOG asked for)"), lines[11])
            self.assertFalse(os.path.exists(prefix.unix(folder) + "-1"))


if __name__ == "__main__":
    harness.main()
