"""An install path the ANSI code page cannot hold, beside an existing
C:\\Agent: "C:\\Агент", which an ANSI read gives as "C:\\?????", and
"C:\\Āgent", which an ANSI read gives, best fit, as "C:\\Agent" itself.
The program reads the path wide and keeps it wide to the disk and the
uninstaller's command line: its own directory is cleaned, nothing of
C:\\Agent is touched, and the uninstaller is started on its own
DeIsL1.isu."""

import unittest

from winekit import agent, harness, tree
from winekit.run_report import report_lines

ENTRIES = ["LOG/", "LOG/agent.log", "LOG/2024/", "LOG/2024/jan.log",
           "DRINFO/", "DRINFO/disk.inf", "a.tmp", "b.LOG", "keep.txt",
           "DeIsL1.isu"]
KEPT = ["DeIsL1.isu", "keep.txt"]
BESIDE = r"C:\Agent"
COMMON = agent.COMMON_KEY.replace("SOFTWARE", r"HKLM\SOFTWARE", 1)


class WideInstallPathTest(unittest.TestCase):

    def check(self, name, install_path):
        with harness.Prefix(name) as prefix:
            install_dir = prefix.unix(install_path)
            beside = prefix.unix(BESIDE)
            tree.lay_out(install_dir, ENTRIES)
            tree.lay_out(beside, ENTRIES)
            agent.install_registry(prefix, install_path=install_path,
                                   wide_path=True)
            beside_before = tree.snapshot(beside)
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            # Nothing of the directory beside lost, then its own cleaned.
            self.assertEqual(tree.snapshot(beside), beside_before)
            self.assertEqual(sorted(tree.snapshot(install_dir)), KEPT)
            _, launched = prefix.wait_for_record(prefix.uninst_record,
                                                 "launched")
            command = prefix.windows_dir + r"\uninst.exe -a -f" + \
                install_path + r"\DeIsL1.isu"
            self.assertEqual(launched, "launched console=0 " + command)
            lines = report_lines(prefix)
            for line in ['Install directory: "%s" (value Path of %s)' %
                         (install_path, COMMON),
                         "Install directory cleanup: " + install_path,
                         "Outside uninstaller: started; command line: " +
                         command]:
                self.assertIn(line, lines)

    def test_cyrillic_path_beside_agent(self):
        self.check("install-path-cyrillic", "C:\\\u0410\u0433\u0435\u043d\u0442")

    def test_best_fit_path_beside_agent(self):
        self.check("install-path-best-fit", "C:\\\u0100gent")


if __name__ == "__main__":
    harness.main()
