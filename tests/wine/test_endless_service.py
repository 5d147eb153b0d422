"""The whole program against a real service that never stops and keeps
raising its checkpoint: the program ends by itself once the stop wait's
bound has passed, and the deletion and everything after it follow."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agent  # noqa: E402
import harness  # noqa: E402
import tree  # noqa: E402

STOP_WAIT_BOUND_MS = 120000
PAUSE_BEFORE_LAUNCH_MS = 2000
# From the service's record of the stop request to the program's end,
# beyond the bound and the pause: one poll, the deletion, the setup
# library, the cleanup, the launch and the process's end, on a busy
# machine (a wait without the bound never ends).
END_MARGIN_MS = 10000
# The service records the stop request a little after the program counts
# from it.
CLOCK_SLACK_MS = 200
# Far beyond the bound and the pause, yet well inside ctest's timeout.
RUN_TIMEOUT_S = 300

INSTALL_DIR_ENTRIES = [
    "LOG/", "LOG/agent.log", "LOG/2024/", "LOG/2024/jan.log",
    "DRINFO/", "DRINFO/state.dat", "DRINFO/disks/", "DRINFO/disks/c.inf",
    "a.tmp", "b.LOG", "keep.txt", "DeIsL1.isu",
]
KEPT_ENTRIES = {"keep.txt", "DeIsL1.isu"}
# A +relay trace limited to the deletion: "<thread>:Ret  advapi32.
# DeleteService() retval=00000001 ret=...".
DELETE_RETURN = re.compile(
    r"^[0-9a-f]+:Ret\s+[\w.]+\.DeleteService\(\) retval=([0-9a-f]+)",
    re.MULTILINE)


class EndlessServiceTest(unittest.TestCase):

    def test_the_stop_wait_ends_at_its_bound(self):
        with harness.Prefix("service-endless") as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            tree.lay_out(install_dir, INSTALL_DIR_ENTRIES)
            agent.install_registry(prefix)
            agent.install_service(prefix, agent.ENDLESS)
            prefix.set_relay_include(["DeleteService"])
            run = prefix.run_program(timeout=RUN_TIMEOUT_S, debug="+relay")
            self.assertEqual(run.status, 1, run.stderr)
            # Deleted (marked for deletion) while it still runs.
            self.assertEqual(DELETE_RETURN.findall(run.stderr), ["00000001"],
                             run.stderr)

            events = prefix.records(prefix.record_path("service"))
            requested = agent.service_events(prefix)["stop-requested"]
            launched, _ = prefix.wait_for_record(prefix.uninst_record,
                                                 "launched")
            to_end = run.ended_ms - requested
            state = agent.service_state(prefix)
            print("\nendless service: stop request to the program's end %d ms "
                  "(bound %d, pause %d), to the uninstaller's start %d ms, "
                  "whole run %d ms, state after the run %s" %
                  (to_end, STOP_WAIT_BOUND_MS, PAUSE_BEFORE_LAUNCH_MS,
                   launched - requested, run.duration_ms, state))
            least = (STOP_WAIT_BOUND_MS + PAUSE_BEFORE_LAUNCH_MS -
                     CLOCK_SLACK_MS)
            self.assertGreaterEqual(launched - requested, least)
            self.assertGreaterEqual(to_end, least)
            self.assertLessEqual(
                to_end,
                STOP_WAIT_BOUND_MS + PAUSE_BEFORE_LAUNCH_MS + END_MARGIN_MS)
            # The service never stopped: it still raised its checkpoint
            # after the wait's end.
            self.assertEqual(state, "STOP_PENDING")
            self.assertNotIn("stopped", [text for _, text in events])
            self.assertTrue(any(text.startswith("checkpoint") and
                                ms > requested + STOP_WAIT_BOUND_MS
                                for ms, text in events))

            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
            self.assertEqual(set(tree.snapshot(install_dir)), KEPT_ENTRIES)


if __name__ == "__main__":
    harness.main()
