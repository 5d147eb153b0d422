"""The system's own folders as install path, on the real platform: a Path
that names the Windows directory, the system directory, Program Files,
the program-data folder, the profiles folder or a profile's root (or
leads there through a link) gets no cleanup. Nothing there is touched,
the skipped line names the folder, and the run is not complete."""

import os
import unittest

from winekit import agent, harness, tree
from winekit.run_report import report_lines, reports, temp_directory

# What the program would take from a folder it cleaned.
PLANTED = ["LOG/", "LOG/planted.log", "DRINFO/", "DRINFO/planted.inf",
           "planted.tmp", "planted.log"]
SKIPPED = "Install directory cleanup: skipped: "
FOLDERS = [
    (r"C:\windows", "is the Windows directory"),
    (r"C:\windows\system32", "is the system directory"),
    (r"C:\Program Files", "is Program Files"),
    (r"C:\Program Files (x86)", "is Program Files (x86)"),
    (r"C:\ProgramData", "is the program-data folder"),
    ("c:\\USERS\\", "is the profiles folder"),
    (r"C:\users\Public", "is the public profile folder"),
]
# The outside uninstaller's log is looked for only in a directory opened to
# be cleaned: none is started there.
INCOMPLETE = ("Result: incomplete: LOG, DRINFO, scratch files, outside "
              "uninstaller not started")


class SystemFoldersTest(unittest.TestCase):

    def run_at(self, prefix, install_path):
        """One run with the agent's tree naming install_path; its lines."""
        agent.install_registry(prefix, install_path=install_path)
        run = prefix.run_program()
        self.assertEqual(run.status, 1, run.stderr)
        lines = report_lines(prefix)
        for report in reports(temp_directory(prefix)):
            os.remove(report)
        return lines

    def test_no_system_folder_is_cleaned(self):
        with harness.Prefix("system-folders") as prefix:
            # The account's own profile: the one that holds the temporary
            # directory.
            profile = os.path.basename(os.path.dirname(
                temp_directory(prefix)))
            folders = FOLDERS + [
                (r"C:\users\%s" % profile, "is the profile folder of S-1-5-")]
            for folder, _ in folders:
                # Laid out where the folder is, however the Path spells it.
                tree.lay_out(prefix.unix(folder.rstrip("\\").replace(
                    "c:\\USERS", r"C:\users")), PLANTED)
            os.symlink(prefix.unix(r"C:\ProgramData"),
                       prefix.unix(r"C:\AgentLink"))
            before = tree.snapshot(prefix.drive_c)
            for folder, why in folders + [
                    (r"C:\AgentLink", "leads to C:\\ProgramData, the "
                     "program-data folder")]:
                with self.subTest(folder=folder):
                    lines = self.run_at(prefix, folder)
                    shown = folder.rstrip("\\")
                    skipped = [line for line in lines
                               if line.startswith(SKIPPED)]
                    self.assertEqual(len(skipped), 1, lines)
                    self.assertTrue(skipped[0].startswith(
                        SKIPPED + shown + " " + why), skipped[0])
                    self.assertTrue(skipped[0].endswith(
                        ", a folder of the system"), skipped[0])
                    self.assertEqual(lines[-1], INCOMPLETE)
            after = tree.snapshot(prefix.drive_c)
            planted = {entry: kind for entry, kind in before.items()
                       if "planted" in entry}
            self.assertEqual(len(planted), 4 * len(folders))
            for entry, kind in planted.items():
                self.assertEqual(after.get(entry), kind, entry)


if __name__ == "__main__":
    harness.main()
