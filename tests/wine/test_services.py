"""Closing the admin window and stopping and deleting the agent's service,
with a real service in the prefix, timed against the service's own record
of its stop."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agent  # noqa: E402
import harness  # noqa: E402

PAUSE_BEFORE_LAUNCH_MS = 2000
CLOSE_WAIT_BOUND_MS = 5000
# From the stop request to the outside uninstaller's first record, beyond
# the real stop and the fixed pause: deletion, the setup library, the
# install-directory cleanup and starting the uninstaller.
LAUNCH_MARGIN_MS = 500
# For the whole run, also Wine's start and end of the process and the
# admin window's close.
RUN_MARGIN_MS = 1500
# Timer slack when checking that the wait lasted the whole stop.
CLOCK_SLACK_MS = 20


class ServiceRemovalTest(unittest.TestCase):

    def remove(self, name, behaviour, *admin_options):
        """Runs the program against the running service and admin window;
        returns the run and the service's stop and launch times."""
        with harness.Prefix(name) as prefix:
            agent.install_registry(prefix)
            agent.install_service(prefix, behaviour)
            agent.start_admin_window(prefix, *admin_options)
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            # Deleted once stopped, which a stalled service is only later.
            self.assertEqual(agent.wait_for_service_state(prefix, "MISSING"),
                             "MISSING")
            launched, _ = prefix.wait_for_record(prefix.uninst_record,
                                                 "launched")
            return run, agent.service_events(prefix), launched, \
                agent.admin_events(prefix)

    def check_stop(self, name, behaviour):
        run, service, launched, admin = self.remove(name, behaviour)
        requested, stopped = service["stop-requested"], service["stopped"]
        real_stop = stopped - requested
        to_launch = launched - requested
        print("\n%s: real stop %d ms, stop request to launch %d ms "
              "(pause %d), whole run %d ms" %
              (name, real_stop, to_launch, PAUSE_BEFORE_LAUNCH_MS,
               run.duration_ms))
        self.assertEqual([text for _, text in admin],
                         ["ready", "sc-close", "closed"])
        self.assertLess(admin[2][0], requested,
                        "the window closed after the stop request")
        self.assertGreaterEqual(
            to_launch, real_stop + PAUSE_BEFORE_LAUNCH_MS - CLOCK_SLACK_MS)
        self.assertLessEqual(
            to_launch, real_stop + PAUSE_BEFORE_LAUNCH_MS + LAUNCH_MARGIN_MS)
        self.assertLessEqual(
            run.duration_ms,
            real_stop + PAUSE_BEFORE_LAUNCH_MS + RUN_MARGIN_MS)

    def test_service_that_stops_at_once(self):
        self.check_stop("service-stops-at-once", agent.STOPS_AT_ONCE)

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
        to_launch = launched - service["stop-requested"]
        print("\nstalled checkpoint: hint %d ms, real stop %d ms, stop "
              "request to launch %d ms (pause %d)" %
              (hint, service["stopped"] - service["stop-requested"],
               to_launch, PAUSE_BEFORE_LAUNCH_MS))
        self.assertGreaterEqual(
            to_launch, hint + PAUSE_BEFORE_LAUNCH_MS - CLOCK_SLACK_MS)
        self.assertLessEqual(
            to_launch, hint + PAUSE_BEFORE_LAUNCH_MS + LAUNCH_MARGIN_MS)

    def test_hung_admin_window_only_delays(self):
        run, service, _, admin = self.remove(
            "service-hung-admin-window", agent.STOPS_AT_ONCE, "--hung")
        close_wait = service["stop-requested"] - run.started_ms
        print("\nhung admin window: start to stop request %d ms, whole run "
              "%d ms" % (close_wait, run.duration_ms))
        self.assertEqual([text for _, text in admin], ["ready"])
        self.assertLessEqual(
            run.duration_ms,
            CLOSE_WAIT_BOUND_MS + PAUSE_BEFORE_LAUNCH_MS + RUN_MARGIN_MS)


if __name__ == "__main__":
    harness.main()
