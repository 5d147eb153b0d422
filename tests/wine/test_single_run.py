"""One run at a time under Wine: two runs of the real program started at
the same moment (a deployment tool that retries, or two tools on one
machine) start the outside uninstaller once and both end with status 1;
the later one waits for the earlier, then finds nothing left to do, and a
run after both finds the machine free again. A run killed while it holds
the machine does not hold the next one, which goes on."""

import re
import time
import unittest

from winekit import agent, harness, tree
from winekit.run_report import HEADER_LINES, SINGLE_RUN_ALONE, file_text, \
    reports, split_lines

# A service stop that keeps the first run busy far longer than the second
# can take to start, however busy the machine.
SLOW_STOP_MS = 8000
LONG_STOP = ["--stop-ms", str(SLOW_STOP_MS), "--hint-ms",
             str(agent.RISING_HINT_MS),
             "--checkpoint-ms", "250"]
WAITED = re.compile(r"^Single run: another run held the machine; "
                    r"waited (\d+) ms$")
NOT_STARTED = ("Outside uninstaller: not started: no command line (no "
               "install directory)")


def report_lines(path):
    """All lines of a report file, its closing line checked."""
    lines, _ = split_lines(file_text(path))
    if not lines or not lines[-1].startswith("Finished: "):
        raise AssertionError("no closing line in %s: %s" % (path, lines[-3:]))
    return lines


class SingleRunTest(unittest.TestCase):

    def test_two_runs_at_once_start_the_uninstaller_once(self):
        with harness.Prefix("single-run-two-at-once") as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            tree.lay_out(install_dir, ["LOG/agent.log", "run.tmp",
                                       "DeIsL1.isu"])
            agent.install_registry(prefix)
            agent.install_service(prefix, LONG_STOP)

            _, first = prefix.start_program()
            _, second = prefix.start_program()
            self.assertEqual(first.wait(timeout=120), 1)
            self.assertEqual(second.wait(timeout=120), 1)

            # Any uninstaller started by either run has written its launch
            # by the time the first one started ends, 10 s after it began.
            prefix.wait_for_record(prefix.uninst_record, "exit")
            launches = [text for _, text in prefix.records(
                prefix.uninst_record) if text.startswith("launched")]
            self.assertEqual(len(launches), 1, launches)
            # The uninstaller took its log as it finished.
            self.assertEqual(list(tree.snapshot(install_dir)), [])
            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
            self.assertEqual(agent.service_state(prefix), "MISSING")

            written = [report_lines(path) for path in reports(prefix.drive_c)]
            self.assertEqual(len(written), 2, written)
            single = sorted(lines[HEADER_LINES] for lines in written)
            alone = [lines for lines in written
                     if lines[HEADER_LINES] == SINGLE_RUN_ALONE]
            waiter = [lines for lines in written
                      if WAITED.match(lines[HEADER_LINES])]
            self.assertEqual((len(alone), len(waiter)), (1, 1), single)
            # It waited out the other's service stop and pause, and then
            # found nothing to remove and started nothing.
            waited = int(WAITED.match(waiter[0][HEADER_LINES]).group(1))
            print("\nsingle run: the second run waited %d ms" % waited)
            self.assertGreaterEqual(waited, 2000)
            self.assertIn(NOT_STARTED, waiter[0])
            self.assertTrue([line for line in alone[0]
                             if line.startswith("Outside uninstaller: "
                                                "started; ")], alone[0])

            # Both let it go: the next run finds no other.
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            latest = [report_lines(path) for path in reports(prefix.drive_c)
                      if report_lines(path) not in written]
            self.assertEqual(len(latest), 1, latest)
            self.assertEqual(latest[0][HEADER_LINES], SINGLE_RUN_ALONE)

    def test_a_run_killed_while_holding_does_not_hold_the_next(self):
        with harness.Prefix("single-run-killed") as prefix:
            agent.install_registry(prefix)
            tree.lay_out(prefix.unix(agent.INSTALL_DIR), ["DeIsL1.isu"])
            agent.install_service(prefix, LONG_STOP)
            _, killed = prefix.start_program()
            # It holds the machine once it asks the service to stop.
            prefix.wait_for_record(prefix.record_path("service"),
                                   "stop-requested")
            (killed_report,) = reports(prefix.drive_c)
            _, waiter = prefix.start_program()
            # The waiter's report has its header, and then it waits.
            deadline = time.monotonic() + 30
            while True:
                others = [path for path in reports(prefix.drive_c)
                          if path != killed_report]
                if others and len(file_text(others[0]).split("\r\n")) > \
                        HEADER_LINES:
                    break
                self.assertLess(time.monotonic(), deadline, "no second run")
                time.sleep(0.05)
            killed.kill()
            killed.wait(timeout=30)
            self.assertEqual(waiter.wait(timeout=120), 1)

            lines = report_lines(others[0])
            self.assertRegex(lines[HEADER_LINES],
                             r"^Single run: an earlier run ended without "
                             r"finishing; waited \d+ ms$")
            self.assertEqual(agent.service_state(prefix), "MISSING")
            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
            # The killed run's report stops where it was killed.
            self.assertFalse([line for line in split_lines(
                file_text(killed_report))[0] if line.startswith("Finished: ")])
            # The killed run never got to the launch; the next one did.
            prefix.wait_for_record(prefix.uninst_record, "launched")
            launches = [text for _, text in prefix.records(
                prefix.uninst_record) if text.startswith("launched")]
            self.assertEqual(len(launches), 1, launches)


if __name__ == "__main__":
    harness.main()
