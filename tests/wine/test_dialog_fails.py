"""A run whose progress dialog cannot be created, with the test build whose
dialog creation always fails: the service is still stopped and deleted,
and the rest of the run goes on as usual."""

import unittest

from winekit import agent, harness, tree


NO_DIALOG_BUILD = "UninstallAgentDialogFails.exe"


class DialogFailureTest(unittest.TestCase):

    def test_service_removed_without_the_dialog(self):
        with harness.Prefix("dialog-fails", program=NO_DIALOG_BUILD) as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            tree.lay_out(install_dir, ["LOG/", "LOG/agent.log", "DeIsL1.isu"])
            agent.install_registry(prefix)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            agent.start_admin_window(prefix)
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            events = agent.service_events(prefix)
            self.assertIn("stop-requested", events)
            self.assertEqual(agent.wait_for_service_state(prefix, "MISSING"),
                             "MISSING")
            self.assertEqual([text for _, text in agent.admin_events(prefix)],
                             ["ready", "sc-close", "closed"])
            self.assertEqual(list(tree.snapshot(install_dir)),
                             ["DeIsL1.isu"])
            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
            prefix.wait_for_record(prefix.uninst_record, "launched")
            self.assertEqual(len(agent.setup_library_calls(prefix)), 1)


if __name__ == "__main__":
    harness.main()
