"""The agent's registry tree where installers put it on 64-bit Windows:
Wine's default prefix is 64-bit, so a tree written with reg.exe /reg:64 is
in the 64-bit view, which this 32-bit program reaches only with
KEY_WOW64_64KEY. And a Path stored as REG_EXPAND_SZ, as installers write
it, is expanded in the program's own environment before use."""

import unittest

from winekit import agent, harness, tree
from winekit.run_report import report_lines

ENTRIES = ["LOG/", "LOG/agent.log", "LOG/2024/", "LOG/2024/jan.log",
           "DRINFO/", "DRINFO/disk.inf", "a.tmp", "keep.txt", "DeIsL1.isu"]
KEPT = ["DeIsL1.isu", "keep.txt"]
COMMON = "HKLM\\" + agent.COMMON_KEY
# What %ProgramFiles% is for a 32-bit program on 64-bit Windows.
PROGRAM_FILES_X86 = r"C:\Program Files (x86)"


class RegistryViewTest(unittest.TestCase):

    def test_an_agent_in_the_64_bit_view_is_cleaned(self):
        with harness.Prefix("registry-64-bit-view") as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            tree.lay_out(install_dir, ENTRIES)
            agent.install_registry_in_view(prefix, "64")
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            # Not in the program's own view.
            self.assertFalse(agent.key_in_view(prefix, agent.AGENT_KEY, "32"))
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            lines = report_lines(prefix)
            self.assertEqual(sorted(tree.snapshot(install_dir)), KEPT)
            self.assertFalse(agent.key_in_view(prefix, agent.MAKER_KEY, "64"))
            self.assertFalse(agent.key_in_view(prefix, agent.MAKER_KEY, "32"))
            prefix.wait_for_record(prefix.uninst_record, "launched")
            for line in [
                    'Install directory: "%s" (value Path of %s (64-bit '
                    'view))' % (agent.INSTALL_DIR, COMMON),
                    "Registry key HKLM\\%s (64-bit view): deleted" %
                    agent.AGENT_KEY,
                    "Registry value %s of HKLM\\%s\\Products (64-bit view): "
                    "deleted" % (agent.PRODUCT_ENTRY, agent.MAKER_KEY),
                    "Registry key HKLM\\%s (64-bit view): deleted" %
                    agent.MAKER_KEY,
                    "Result: complete"]:
                self.assertIn(line, lines)
            # The program's own view is looked at, and found empty.
            self.assertIn("Registry key HKLM\\%s: not present" %
                          agent.AGENT_KEY, lines)

    def test_an_expandable_path_is_cleaned_where_it_leads(self):
        with harness.Prefix("registry-expandable-path") as prefix:
            stored = r"%ProgramFiles%\Brimvale Agent"
            expanded = PROGRAM_FILES_X86 + r"\Brimvale Agent"
            install_dir = prefix.unix(expanded)
            tree.lay_out(install_dir, ENTRIES)
            agent.install_registry_in_view(prefix, "32", install_path=stored,
                                           path_type="REG_EXPAND_SZ")
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            lines = report_lines(prefix)
            self.assertIn('Install directory: "%s" (value Path of %s, '
                          'REG_EXPAND_SZ "%s" expanded)' %
                          (expanded, COMMON, stored), lines)
            self.assertEqual(sorted(tree.snapshot(install_dir)), KEPT)
            _, text = prefix.wait_for_record(prefix.uninst_record,
                                             "launched")
            self.assertTrue(text.endswith("-a -f%s\\DeIsL1.isu" % expanded),
                            text)
            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
            self.assertEqual(lines[-1], "Result: complete")


if __name__ == "__main__":
    harness.main()
