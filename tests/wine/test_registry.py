"""The program's registry removal, on a prefix holding only the agent's
registry footprint (no service, no admin window)."""

import time
import unittest

from winekit import agent, harness, tree


OTHER_PRODUCT = {"OtherProduct": "7"}
RUN_TIMEOUT_S = 30


class RegistryRemovalTest(unittest.TestCase):

    def run_to_end(self, prefix, starts_uninstaller=True):
        """Runs the program, which must end by itself, leaving no window
        behind (checked while the uninstaller it started still runs), the
        outside uninstaller's log in the install directory for it to start
        on. Returns the run and the time the uninstaller started."""
        if starts_uninstaller:
            tree.lay_out(prefix.unix(agent.INSTALL_DIR), ["DeIsL1.isu"])
        launches = len(prefix.records(prefix.uninst_record))
        run = prefix.run_program(timeout=RUN_TIMEOUT_S)
        print("\n%s: run took %d ms, status %d" %
              (self._testMethodName, run.duration_ms, run.status))
        self.assertEqual(run.status, 1, run.stderr)
        launched = None
        if starts_uninstaller:
            launched, _ = prefix.wait_for_record(
                prefix.uninst_record, "launched", skip=launches)
        self.assertEqual(prefix.probe("windows")[1]["windows"], [])
        return run, launched

    def test_removes_maker_key_when_only_this_product(self):
        with harness.Prefix("registry-only-product") as prefix:
            agent.install_registry(prefix)
            self.run_to_end(prefix)
            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
            self.assertEqual(len(agent.setup_library_calls(prefix)), 1)
            # The progress dialog, the main window, posted the quit request
            # when it was destroyed; nothing has taken it since.
            self.assertEqual(agent.setup_library_calls(prefix),
                             ["entry101 quit-in-queue=1"])

    def test_keeps_other_products(self):
        with harness.Prefix("registry-other-product") as prefix:
            agent.install_registry(prefix, other_products=OTHER_PRODUCT)
            self.run_to_end(prefix)
            self.assertEqual(agent.dump_maker_key(prefix), [
                r"key SOFTWARE\kelvarn",
                r"key SOFTWARE\kelvarn\Products",
                r"value SOFTWARE\kelvarn\Products OtherProduct=sz:7",
            ])

    def test_second_run_changes_nothing(self):
        with harness.Prefix("registry-second-run") as prefix:
            agent.install_registry(prefix, other_products=OTHER_PRODUCT)
            first, launched = self.run_to_end(prefix)
            before = agent.dump_maker_key(prefix)
            # With the install path gone there is nothing to start. Had the
            # run started anything, it would show within the time the first
            # run took from its own start to its launch, which holds a whole
            # program start and the pause.
            self.run_to_end(prefix, starts_uninstaller=False)
            time.sleep((launched - first.started_ms) / 1000)
            self.assertEqual(
                [ms for ms, text in prefix.records(prefix.uninst_record)
                 if text.startswith("launched")], [launched])
            self.assertEqual(agent.dump_maker_key(prefix), before)
            self.assertIn(r"key SOFTWARE\kelvarn\Products", before)


if __name__ == "__main__":
    harness.main()
