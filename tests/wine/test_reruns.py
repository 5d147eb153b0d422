"""A machine met again and again, as the deployment engines meet it: each
run judged by what the machine holds afterwards and by what a Windows
parent (a stand-in service, as an engine's agent) reads of its status, not
by the report alone.

- Three runs from a service with a log file held open, let go before the
  last: the outside uninstaller is started once (its own record), the
  first two runs are incomplete, the last complete.
- A run from a service beside the administration program running from the
  install directory is incomplete and keeps the install path; once the
  program has ended, the next run removes the tree.
- A /Wait run killed during its wait leaves the agent's tree; the rerun,
  while the outside uninstaller still runs, is not complete and starts no
  second one.
- /Wait with an outside uninstaller that ends with 1603: 1603 from a
  service."""

import os
import unittest

from winekit import agent, harness, tree
from winekit.run_report import report_lines, reports

STANDARD = "/StandardExitCodes"
RUNNER_BOUND_S = 60
INSTALL_DIR = r"C:\Agent"
VIEWER_LOG = INSTALL_DIR + r"\LOG\day1\viewer.log"
ADMIN_IMAGE = INSTALL_DIR + r"\Admin\agentadm.exe"
ENTRIES = ["LOG/agent.log", "LOG/day1/viewer.log", "DRINFO/disk.inf",
           "run.tmp", "DeIsL1.isu"]
KEPT = "Result: incomplete: registry install path (kept for the next run), "


def behave(prefix, words):
    with open(prefix.unix(prefix.windows_dir + r"\uninst.behaviour"),
              "w") as file:
        file.write(words)


def launches(prefix):
    return [text for _, text in prefix.records(prefix.uninst_record)
            if text.startswith("launched")]


def run_from_service(prefix, number, arguments=STANDARD):
    """Starts the program from a runner service of its own, as an engine's
    agent does; what the runner read of its end ("run-ended exit N", all
    32 bits). The earlier runs' reports go first, so that the one in the
    prefix is this run's."""
    for report in reports(prefix.drive_c):
        os.remove(report)
    record = prefix.record_path("runner%d" % number)
    binary = " ".join([prefix.standin("test_service"), "--run",
                       "C:\\" + harness.PROGRAM, "--run-arguments",
                       '"%s"' % arguments, "--record", record])
    name = "Deployment Runner %d" % number
    prefix.fixture(["svc-create", name, binary], ["svc-start", name])
    _, outcome = prefix.wait_for_record(record, "run-ended",
                                        timeout=RUNNER_BOUND_S + 30)
    return outcome


def agent_tree(prefix):
    return agent.dump_maker_key(prefix)


class RerunTest(unittest.TestCase):

    def test_three_runs_start_the_outside_uninstaller_once(self):
        with harness.Prefix("reruns-three") as prefix:
            install_dir = prefix.unix(INSTALL_DIR)
            tree.lay_out(install_dir, ENTRIES)
            agent.install_registry(prefix, install_path=INSTALL_DIR)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            behave(prefix, "linger 3000")
            holder = prefix.record_path("holder")
            until = prefix.record_path("holder.release")
            prefix.spawn([prefix.standin("file_holder"), "--record", holder,
                          "--until", until, VIEWER_LOG])
            prefix.wait_for_record(holder, "held 1")

            self.assertEqual(run_from_service(prefix, 1),
                             "run-ended exit 1603")
            self.assertEqual(report_lines(prefix)[-1], KEPT + "LOG")
            # The second run comes while the first one's uninstaller may
            # still run, or after it took its log: none is started again.
            self.assertEqual(run_from_service(prefix, 2),
                             "run-ended exit 1603")
            second = report_lines(prefix)
            self.assertTrue(second[-1].startswith(KEPT + "LOG"), second)
            prefix.wait_for_record(prefix.uninst_record, "exit", timeout=30)

            with open(prefix.unix(until), "w"):
                pass
            prefix.wait_for_record(holder, "released")
            self.assertEqual(run_from_service(prefix, 3), "run-ended exit 0")
            self.assertEqual(report_lines(prefix)[-1], "Result: complete")
            self.assertEqual(len(launches(prefix)), 1,
                             prefix.records(prefix.uninst_record))
            self.assertIn("took its log", [
                text for _, text in prefix.records(prefix.uninst_record)])
            self.assertEqual(list(tree.snapshot(install_dir)), [])
            self.assertEqual(agent_tree(prefix), ["MISSING"])

    def test_a_program_running_there_keeps_the_path_until_it_ends(self):
        with harness.Prefix("reruns-program-running") as prefix:
            install_dir = prefix.unix(INSTALL_DIR)
            tree.lay_out(install_dir, ["LOG/agent.log", "DeIsL1.isu"])
            agent.install_registry(prefix, install_path=INSTALL_DIR)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            behave(prefix, "linger 0")
            os.makedirs(os.path.dirname(prefix.unix(ADMIN_IMAGE)))
            with open(prefix.unix(prefix.standin("admin_window")),
                      "rb") as source, open(prefix.unix(ADMIN_IMAGE),
                                            "wb") as copy:
                copy.write(source.read())
            record = prefix.record_path("admin")
            admin = prefix.spawn([ADMIN_IMAGE, "--record", record])
            prefix.wait_for_record(record, "ready")

            self.assertEqual(run_from_service(prefix, 1),
                             "run-ended exit 1603")
            self.assertEqual(report_lines(prefix)[-1], KEPT + "programs "
                             "running from the install directory")
            self.assertEqual(agent_tree(prefix)[-1],
                             r"value SOFTWARE\kelvarn\brimvaleagent"
                             r"\currentversion\common Path=sz:" + INSTALL_DIR)

            admin.kill()
            admin.wait(timeout=30)
            prefix.wait_for_record(prefix.uninst_record, "exit", timeout=30)
            self.assertEqual(run_from_service(prefix, 2), "run-ended exit 0")
            self.assertEqual(report_lines(prefix)[-1], "Result: complete")
            self.assertEqual(agent_tree(prefix), ["MISSING"])
            self.assertEqual(len(launches(prefix)), 1)

    def test_a_wait_killed_then_a_rerun_starts_no_second_one(self):
        with harness.Prefix("reruns-wait-killed") as prefix:
            install_dir = prefix.unix(INSTALL_DIR)
            tree.lay_out(install_dir, ["LOG/agent.log", "DeIsL1.isu"])
            agent.install_registry(prefix, install_path=INSTALL_DIR)
            behave(prefix, "linger 90000")
            _, first = prefix.start_program(arguments=["/Wait", STANDARD])
            prefix.wait_for_record(prefix.uninst_record, "launched",
                                   timeout=60)
            first.kill()  # the engine's own bound
            first.wait(timeout=30)
            # Killed in its wait, before the registry's removal.
            self.assertNotEqual(agent_tree(prefix), ["MISSING"])

            for report in reports(prefix.drive_c):
                os.remove(report)
            rerun = prefix.run_program(arguments=[STANDARD], timeout=120)
            # 1603 as a Unix parent sees it (modulo 256).
            self.assertEqual(rerun.status, 1603 % 256, rerun.stderr)
            lines = report_lines(prefix)
            self.assertTrue(any(line.startswith(
                "Outside uninstaller: not started: one is already running "
                "(process ") for line in lines), lines)
            self.assertEqual(lines[-1], KEPT + "outside uninstaller still "
                             "running")
            self.assertEqual(len(launches(prefix)), 1)
            self.assertNotEqual(agent_tree(prefix), ["MISSING"])
            self.assertIn("DeIsL1.isu", tree.snapshot(install_dir))

    def test_a_failed_outside_uninstaller_under_wait_gives_1603(self):
        with harness.Prefix("reruns-wait-1603") as prefix:
            tree.lay_out(prefix.unix(INSTALL_DIR),
                         ["LOG/agent.log", "DeIsL1.isu"])
            agent.install_registry(prefix, install_path=INSTALL_DIR)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            behave(prefix, "linger 1000 status 1603")
            self.assertEqual(run_from_service(prefix, 1, "/Wait " + STANDARD),
                             "run-ended exit 1603")
            lines = report_lines(prefix)
            self.assertEqual(lines[-1], KEPT + "outside uninstaller ended "
                             "with status 1603")
            self.assertNotEqual(agent_tree(prefix), ["MISSING"])


if __name__ == "__main__":
    harness.main()
