"""Closing the admin window and stopping and deleting the agent's service,
with a real service in the prefix, checked against the stand-ins' own
records (the window's, the service's stop request and stop, the outside
uninstaller's launch) and, for the close request's wait, the program's call
trace.

Each time bound lies far from both the right behaviour and the fault it
catches, so the checks hold on a slow, busy machine; the tight figures are
the benchmarks' business."""

import re
import time
import unittest

from winekit import agent, harness, tree


PAUSE_BEFORE_LAUNCH_MS = 2000
CLOSE_TIMEOUT_MS = 5000
# Timer slack when checking that a wait lasted a whole span.
CLOCK_SLACK_MS = 20
# The stop wait's fault is a whole long hint slept although the service
# stopped long before: the launch follows the stop by the pause and by far
# less than that.
AFTER_STOP_BOUND_MS = agent.LONG_HINT_MS // 2
# A window that hangs when asked to close, far longer than the close
# timeout: a program that waited for its answer would wait this long.
HANG_ON_CLOSE_MS = 30000
# Windows counts a window whose thread has taken no message for 5 s as
# hung; this one is left hanging longer than that before the run, and
# answers again only once the run is over.
HUNG_BEFORE_RUN_MS = 6000
# The program's close request in its call trace (with +pid,+timestamp): its
# call and its return, "<seconds>.<ms>:<process>:<thread>:".
CLOSE_REQUEST = re.compile(
    r"^ *(\d+)\.(\d+):([0-9a-f]+:[0-9a-f]+):Call user32\.SendMessageTimeoutA"
    r"\([0-9a-f]+,00000112,0000f060,")
CLOSE_REPLY = re.compile(
    r"^ *(\d+)\.(\d+):([0-9a-f]+:[0-9a-f]+):Ret  user32\."
    r"SendMessageTimeoutA\(")
# Waiting for the service to go: a stalled one goes only once stopped.
GONE_TIMEOUT_S = agent.STALLED_STOP_MS / 1000 + 30


class ServiceRemovalTest(unittest.TestCase):

    def remove(self, name, behaviour, *admin_options):
        """Runs the program against the running service and admin window;
        returns the run, the service's events, the launch time and the
        window's events."""
        with harness.Prefix(name) as prefix:
            agent.install_registry(prefix)
            # The outside uninstaller's log, for it to be started on.
            tree.lay_out(prefix.unix(agent.INSTALL_DIR), ["DeIsL1.isu"])
            agent.install_service(prefix, behaviour)
            agent.start_admin_window(prefix, *admin_options)
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            # Deleted once stopped, which a stalled service is only later.
            self.assertEqual(
                agent.wait_for_service_state(prefix, "MISSING",
                                             GONE_TIMEOUT_S), "MISSING")
            launched, _ = prefix.wait_for_record(prefix.uninst_record,
                                                 "launched")
            return run, agent.service_events(prefix), launched, \
                agent.admin_events(prefix)

    def check_stop(self, name, behaviour):
        run, service, launched, admin = self.remove(name, behaviour)
        requested, stopped = service["stop-requested"], service["stopped"]
        print("\n%s: real stop %d ms, stop to launch %d ms (pause %d), "
              "whole run %d ms" %
              (name, stopped - requested, launched - stopped,
               PAUSE_BEFORE_LAUNCH_MS, run.duration_ms))
        self.assertEqual([text for _, text in admin],
                         ["ready", "sc-close", "closed"])
        self.assertLess(admin[2][0], requested,
                        "the window closed after the stop request")
        # Deleted only once stopped; then the pause before the launch.
        self.assertGreaterEqual(launched - stopped,
                                PAUSE_BEFORE_LAUNCH_MS - CLOCK_SLACK_MS)
        self.assertLess(launched - stopped,
                        PAUSE_BEFORE_LAUNCH_MS + AFTER_STOP_BOUND_MS)

    def test_service_that_stops_at_once(self):
        self.check_stop("service-stops-at-once", agent.STOPS_AT_ONCE)

    def test_service_that_reports_stopping_late(self):
        """The stop request's reply still says running; the service reports
        stop-pending only 300 ms later, from its worker thread. The run
        waits for it to stop before it goes on: the launch follows the stop
        by the whole pause."""
        self.check_stop("service-stops-late", agent.LATE_STOP_PENDING)

    def test_window_of_another_title_is_left_open(self):
        with harness.Prefix("admin-window-other-title") as prefix:
            agent.start_admin_window(prefix, "--title",
                                     agent.ADMIN_TITLE + " Console",
                                     record="other")
            agent.start_admin_window(prefix)
            self.assertEqual(prefix.run_program().status, 1)
            self.assertEqual(
                [text for _, text in agent.admin_events(prefix)],
                ["ready", "sc-close", "closed"])
            self.assertEqual(
                [text for _, text in agent.admin_events(prefix, "other")],
                ["ready"])

    def test_service_with_rising_checkpoints(self):
        self.check_stop("service-rising-checkpoints",
                        agent.RISING_CHECKPOINTS)

    def test_long_hint_but_quick_stop(self):
        self.check_stop("service-long-hint", agent.LONG_HINT_QUICK_STOP)

    def test_stalled_checkpoint_ends_wait_after_one_hint(self):
        _, service, launched, _ = self.remove(
            "service-stalled-checkpoint", agent.STALLED_CHECKPOINT)
        hint = agent.STALLED_HINT_MS
        requested, stopped = service["stop-requested"], service["stopped"]
        print("\nstalled checkpoint: hint %d ms, real stop %d ms, stop "
              "request to launch %d ms (pause %d)" %
              (hint, stopped - requested, launched - requested,
               PAUSE_BEFORE_LAUNCH_MS))
        # One whole hint waited, then the pause...
        self.assertGreaterEqual(
            launched - requested,
            hint + PAUSE_BEFORE_LAUNCH_MS - CLOCK_SLACK_MS)
        # ...and given up long before the service stopped.
        self.assertLess(launched - requested, stopped - requested,
                        "launched only once the service had stopped")

    def test_admin_window_hanging_on_close_costs_at_most_the_timeout(self):
        _, service, _, admin = self.remove(
            "service-admin-hangs-on-close", agent.STOPS_AT_ONCE,
            "--hang-on-close", "--hang-ms", str(HANG_ON_CLOSE_MS))
        requested = service["stop-requested"]
        asked = next(ms for ms, text in admin if text == "sc-close")
        print("\nadmin window hanging on close: asked to close to stop "
              "request %d ms (timeout %d)" % (requested - asked,
                                              CLOSE_TIMEOUT_MS))
        # Asked to close, and given up on before it answered again.
        self.assertEqual([text for ms, text in admin if ms <= requested],
                         ["ready", "sc-close"])
        # Given time to answer: the close timeout, not a moment.
        self.assertGreaterEqual(requested - asked, CLOSE_TIMEOUT_MS // 2)

    def test_admin_window_hung_before_the_run_is_passed_over(self):
        with harness.Prefix("service-admin-hung-before-run") as prefix:
            agent.install_registry(prefix)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            release = prefix.record_path("admin-answers")
            agent.start_admin_window(prefix, "--hung", "--hang-until",
                                     release)
            ready = agent.admin_events(prefix)[0][0]
            time.sleep(max(ready + HUNG_BEFORE_RUN_MS - harness.now_ms(), 0)
                       / 1000)
            prefix.set_relay_include(["SendMessageTimeoutA"])
            run = prefix.run_program(debug="+pid,+timestamp,+relay")
            self.assertEqual(run.status, 1)
            waits = close_request_waits(run.stderr)
            print("\nadmin window hung before the run: the close request "
                  "took %s ms (timeout %d)" % (waits, CLOSE_TIMEOUT_MS))
            # Passed over at once: not waited for, the close timeout least
            # of all.
            self.assertEqual(len(waits), 1, waits)
            self.assertLess(waits[0], CLOSE_TIMEOUT_MS // 2)
            # Answering again once the run is over, the window finds no
            # close request left for it.
            with open(prefix.unix(release), "w"):
                pass
            prefix.wait_for_record(prefix.record_path("admin"), "drained")
            self.assertEqual(
                [text for _, text in agent.admin_events(prefix)],
                ["ready", "answering", "drained"])


def close_request_waits(relay_log):
    """How long each close request of the program's call trace waited for
    its reply, in milliseconds."""
    waits, pending = [], {}
    for line in relay_log.splitlines():
        for pattern, is_call in ((CLOSE_REQUEST, True), (CLOSE_REPLY, False)):
            match = pattern.match(line)
            if not match:
                continue
            seconds, ms, thread = match.groups()
            at = int(seconds) * 1000 + int(ms)
            if is_call:
                pending[thread] = at
            elif thread in pending:
                waits.append(at - pending.pop(thread))
    return waits

if __name__ == "__main__":
    harness.main()
