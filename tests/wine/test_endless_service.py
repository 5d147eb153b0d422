"""The whole program against a real service that never stops and keeps
raising its checkpoint: the program ends by itself once the stop wait's
bound has passed, and the deletion and everything after it follow."""

import re
import threading
import time
import unittest

from winekit import agent, harness, tree
from winekit.run_report import report_lines


STOP_WAIT_BOUND_MS = 120000
PAUSE_BEFORE_LAUNCH_MS = 2000
# Timer slack below the bound and the pause.
CLOCK_SLACK_MS = 50
# Beyond the bound, for the last poll and a busy machine's delays; a wait
# without the bound never ends.
WAIT_MARGIN_MS = 30000
# A stall of the whole machine, well past the stall allowance and half the
# service's hint, from this long after the stop request.
FREEZE_S = 5
FREEZE_AFTER_S = 10
# Far beyond the bound and the pause, yet well inside ctest's timeout.
RUN_TIMEOUT_S = 300

INSTALL_DIR_ENTRIES = [
    "LOG/", "LOG/agent.log", "LOG/2024/", "LOG/2024/jan.log",
    "DRINFO/", "DRINFO/state.dat", "DRINFO/disks/", "DRINFO/disks/c.inf",
    "a.tmp", "b.LOG", "keep.txt", "DeIsL1.isu",
]
KEPT_ENTRIES = {"keep.txt", "DeIsL1.isu"}
# The program's own calls, timed by a +timestamp,+relay trace limited to
# them: "<seconds>.<ms>:<thread>:Call advapi32.DeleteService(...) ret=..."
# and "<seconds>.<ms>:<thread>:Ret  advapi32.DeleteService() retval=...".
TRACED = ["ControlService", "DeleteService", "CreateProcessW"]
TRACE_LINE = re.compile(
    r"^(\d+)\.(\d{3}):([0-9a-f]+):(Call|Ret)\s+[\w.]+\.(\w+)\("
    r"(?:.*retval=([0-9a-f]+))?", re.MULTILINE)


def traced_calls(trace):
    """The calls of the thread that deleted the service, in order, as
    (function, milliseconds at the call, result)."""
    lines = [(int(seconds) * 1000 + int(ms), thread, kind, name, result)
             for seconds, ms, thread, kind, name, result in
             TRACE_LINE.findall(trace)]
    program = next(thread for _, thread, _, name, _ in lines
                   if name == "DeleteService")
    calls = []
    for ms, thread, kind, name, result in lines:
        if thread != program:
            continue
        if kind == "Call":
            calls.append([name, ms, None])
        elif calls and calls[-1][0] == name:
            calls[-1][2] = result
    return [tuple(call) for call in calls]


class EndlessServiceTest(unittest.TestCase):

    def test_the_stop_wait_ends_at_its_bound(self):
        self.check_endless("service-endless")

    def test_a_frozen_machine_does_not_cut_the_wait_short(self):
        """The whole prefix (the program, the service, the wineserver)
        stopped for 5 s in the middle of the wait, as a stalled machine
        stops all it runs, the service continued last: the time is not
        counted against the service's hint, the report says how much was left out, and the bound still
        ends the wait."""
        frozen = []

        def freeze(prefix):
            prefix.wait_for_record(prefix.record_path("service"),
                                   "stop-requested", timeout=RUN_TIMEOUT_S)
            time.sleep(FREEZE_AFTER_S)
            # The service gets its turn last: the program's first reads
            # after the stall see its checkpoint from before it.
            frozen.append(prefix.freeze(FREEZE_S, last=["test_service.exe"]))

        lines = self.check_endless("service-endless-frozen", freeze)
        self.assertEqual(len(frozen), 1)
        self.assertGreaterEqual(frozen[0], 3, "processes stopped")
        ended = [line for line in lines if " wait ended: " in line]
        stall = re.search(r"; (\d+) ms not counted against the wait hints "
                          r"\(the machine stalled\)$", ended[0])
        self.assertIsNotNone(stall, ended[0])
        print("frozen %d processes for %d s: %s ms not counted" %
              (frozen[0], FREEZE_S, stall.group(1)))
        self.assertGreaterEqual(int(stall.group(1)), FREEZE_S * 1000 // 2)
        self.assertLessEqual(int(stall.group(1)), FREEZE_S * 1000 + 5000)

    def check_endless(self, name, beside=None):
        """Runs the program against the endless service, with beside(prefix)
        run in a thread of its own during the run when given; checks the
        run, the service and the report; returns the report's lines."""
        with harness.Prefix(name) as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            tree.lay_out(install_dir, INSTALL_DIR_ENTRIES)
            agent.install_registry(prefix)
            agent.install_service(prefix, agent.ENDLESS)
            prefix.set_relay_include(TRACED)
            thread = None
            if beside:
                thread = threading.Thread(target=beside, args=(prefix,))
                thread.start()
            try:
                run = prefix.run_program(timeout=RUN_TIMEOUT_S,
                                         debug="+timestamp,+relay")
            finally:
                if thread:
                    thread.join()
            self.assertEqual(run.status, 1, run.stderr)
            calls = traced_calls(run.stderr)
            # The deletion is asked (and granted) while the service runs.
            self.assertEqual([(name, result) for name, _, result in calls],
                             [("ControlService", "00000001"),
                              ("DeleteService", "00000001"),
                              ("CreateProcessW", "00000001")], calls)
            (_, stop, _), (_, delete, _), (_, launch, _) = calls
            state = agent.service_state(prefix)
            print("\nendless service: stop request to deletion %d ms (bound "
                  "%d), deletion to launch %d ms (pause %d), whole run %d "
                  "ms, state after the run %s" %
                  (delete - stop, STOP_WAIT_BOUND_MS, launch - delete,
                   PAUSE_BEFORE_LAUNCH_MS, run.duration_ms, state))
            self.assertGreaterEqual(delete - stop,
                                    STOP_WAIT_BOUND_MS - CLOCK_SLACK_MS)
            self.assertLessEqual(delete - stop,
                                 STOP_WAIT_BOUND_MS + WAIT_MARGIN_MS)
            self.assertGreaterEqual(launch - delete,
                                    PAUSE_BEFORE_LAUNCH_MS - CLOCK_SLACK_MS)

            events = prefix.records(prefix.record_path("service"))
            requested = agent.service_events(prefix)["stop-requested"]
            # The service never stopped: it still raised its checkpoint
            # after the wait's end.
            self.assertEqual(state, "STOP_PENDING")
            self.assertNotIn("stopped", [text for _, text in events])
            self.assertTrue(any(text.startswith("checkpoint") and
                                ms > requested + STOP_WAIT_BOUND_MS
                                for ms, text in events))

            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
            self.assertEqual(set(tree.snapshot(install_dir)), KEPT_ENTRIES)
            return self.check_report(prefix)

    def check_report(self, prefix):
        """The report counts the status reads in one line, says the bound
        ended the wait, and that the service, marked for deletion, runs on
        until it stops: a restart is needed."""
        lines = report_lines(prefix)
        service = 'Service "%s": ' % agent.SERVICE_NAME
        ended = [line for line in lines
                 if line.startswith(service + "wait ended: ")]
        self.assertEqual(len(ended), 1, lines)
        match = re.match(re.escape(service) + r"wait ended: at the bound of "
                         r"120 s after the stop request, after (\d+) ms; "
                         r"(\d+) status reads, first: stop pending, .+; "
                         r"last: stop pending, .+$", ended[0])
        self.assertIsNotNone(match, ended[0])
        self.assertGreaterEqual(int(match.group(1)), STOP_WAIT_BOUND_MS)
        self.assertIn(service + "marked for deletion, still stop pending: "
                      "it goes once it stops (restart needed); no message "
                      "box", lines)
        self.assertTrue(lines[-2].startswith(
            "Remains: service marked for deletion (stop pending), "),
            lines[-2])
        self.assertEqual(lines[-1], "Result: restart needed: service marked "
                         "for deletion")
        return lines


if __name__ == "__main__":
    harness.main()
