"""What the program asks of Windows where Wine 8 does the same either way,
so that only the arguments each call received, in a +relay trace, show
it: with /Wait the outside uninstaller is created suspended (and
detached), so that it is in the run's job before it runs or starts
anything; the agent's tree in the 64-bit view is deleted in that view
(Windows would look for the key in the 32-bit program's own view; Wine 8
deletes in the view of the key it is given); and the processes looked at
are opened with the limited query right, the one a protected process
grants."""

import unittest

from winekit import agent, harness, relay, tree
from winekit.run_report import report_lines

ENTRIES = ["LOG/agent.log", "DRINFO/disk.inf", "run.tmp", "DeIsL1.isu"]
CREATE_SUSPENDED = 0x4
DETACHED_PROCESS = 0x8
KEY_WOW64_64KEY = 0x100
PROCESS_QUERY_LIMITED_INFORMATION = 0x1000


def traced_run(prefix, functions, arguments=()):
    """Runs the program with a +relay trace of the functions given; the
    run and its report's lines."""
    prefix.set_relay_include(functions)
    run = prefix.run_program(debug="+relay", arguments=arguments)
    return run, report_lines(prefix)


class CallArgumentsTest(unittest.TestCase):

    def test_with_wait_the_uninstaller_is_created_suspended(self):
        with harness.Prefix("call-create-suspended") as prefix:
            tree.lay_out(prefix.unix(agent.INSTALL_DIR), ENTRIES)
            agent.install_registry(prefix)
            run, lines = traced_run(prefix, ["CreateProcessW"], ["/Wait"])
            self.assertEqual(run.status, 1, run.stderr)
            self.assertEqual(lines[-1], "Result: complete", lines)
            created = relay.program_calls(run.stderr, "CreateProcessW")
            # CreateProcessW's sixth argument: its creation flags.
            self.assertEqual([call[5] for call in created],
                             [CREATE_SUSPENDED | DETACHED_PROCESS], created)

    def test_the_tree_in_the_64_bit_view_is_deleted_there(self):
        with harness.Prefix("call-delete-in-view") as prefix:
            tree.lay_out(prefix.unix(agent.INSTALL_DIR), ENTRIES)
            agent.install_registry_in_view(prefix, "64")
            run, lines = traced_run(prefix, ["RegDeleteKeyExA"])
            self.assertEqual(run.status, 1, run.stderr)
            self.assertEqual(lines[-1], "Result: complete", lines)
            self.assertFalse(agent.key_in_view(prefix, agent.MAKER_KEY, "64"))
            deletions = relay.program_calls(run.stderr, "RegDeleteKeyExA")
            # RegDeleteKeyExA's third argument: the view. The tree's keys,
            # then the maker's.
            self.assertGreaterEqual(len(deletions), 8, deletions)
            for deletion in deletions:
                self.assertEqual(deletion[2], KEY_WOW64_64KEY, deletions)

    def test_processes_are_opened_with_the_limited_right(self):
        with harness.Prefix("call-open-process") as prefix:
            tree.lay_out(prefix.unix(agent.INSTALL_DIR), ENTRIES)
            agent.install_registry(prefix)
            run, lines = traced_run(prefix, ["OpenProcess"])
            self.assertEqual(run.status, 1, run.stderr)
            self.assertEqual(lines[-1], "Result: complete", lines)
            opened = relay.program_calls(run.stderr, "OpenProcess")
            # Every process of the prefix but the program itself (its
            # services, the program's own wineserver helpers): a few.
            self.assertGreaterEqual(len(opened), 3, opened)
            # OpenProcess's first argument: the access asked for.
            for access in opened:
                self.assertEqual(access[0], PROCESS_QUERY_LIMITED_INFORMATION,
                                 opened)


if __name__ == "__main__":
    harness.main()
