"""The install directory's cleanup stays inside its scope: a LOG or DRINFO
that is itself a link to a directory elsewhere is never walked, an install
directory that is a link is cleaned where it leads, and an install path
that resolves to a root, or is not absolute, cleans nothing."""

import os
import time
import unittest

from winekit import agent, harness, tree


# Directories outside the install directory, with files in subdirectories.
LOG_TARGET = ["top.log", "2024/", "2024/jan.log", "2024/deep/",
              "2024/deep/trace.txt"]
DRINFO_TARGET = ["disk.inf", "disks/", "disks/c.inf", "disks/more/",
                 "disks/more/d.inf"]
INSTALL_ENTRIES = ["a.tmp", "b.LOG", "keep.txt", "DeIsL1.isu"]
# What a root or relative install path could reach: the drive's root and,
# for a relative path, the program's current directory. (A startup script's
# is the system directory, which a 32-bit program sees redirected; any
# directory shows the rule.)
CURRENT_DIR = r"C:\startup"
REACHABLE = {"C:\\": ["LOG/", "LOG/keep.txt", "DRINFO/", "DRINFO/disk.inf",
                       "root.tmp", "root.log"],
             CURRENT_DIR + r"\Agent": ["LOG/", "LOG/keep.txt", "x.tmp"]}
NO_CLEANUP_PATHS = ["C:\\.", "C:\\\\", "C:\\..", r"\\server\share", "Agent",
                    r"C:\Agent\..\..", "C:Agent"]


class CleanupScopeTest(unittest.TestCase):

    def test_links_at_the_top_of_the_subtrees_are_not_followed(self):
        with harness.Prefix("cleanup-scope-links") as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            targets = {"LOG": prefix.unix(r"C:\elsewhere\logs"),
                       "DRINFO": prefix.unix(r"C:\elsewhere\disks")}
            tree.lay_out(install_dir, INSTALL_ENTRIES)
            tree.lay_out(targets["LOG"], LOG_TARGET)
            tree.lay_out(targets["DRINFO"], DRINFO_TARGET)
            for name, target in targets.items():
                os.symlink(target, os.path.join(install_dir, name))
            agent.install_registry(prefix)
            before = {name: tree.snapshot(target)
                      for name, target in targets.items()}
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            for name, target in targets.items():
                self.assertEqual(tree.snapshot(target), before[name], name)
            # Wine 8 refuses to remove a symbolic link to a directory that
            # holds anything, so both links stay; the scratch files go.
            self.assertEqual(tree.snapshot(install_dir), {
                "LOG": "link -> " + targets["LOG"],
                "DRINFO": "link -> " + targets["DRINFO"],
                "keep.txt": "file keep.txt\n",
                "DeIsL1.isu": "file DeIsL1.isu\n"})

    def test_install_directory_that_is_a_link_is_cleaned(self):
        with harness.Prefix("cleanup-scope-install-link") as prefix:
            real = prefix.unix(r"C:\real agent")
            tree.lay_out(real, INSTALL_ENTRIES + [
                "LOG/", "LOG/x.log", "LOG/sub/", "LOG/sub/y.log",
                "DRINFO/", "DRINFO/disks/", "DRINFO/disks/c.inf"])
            os.symlink(real, prefix.unix(agent.INSTALL_DIR))
            agent.install_registry(prefix)
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            self.assertEqual(tree.snapshot(real), {
                "keep.txt": "file keep.txt\n",
                "DeIsL1.isu": "file DeIsL1.isu\n"})
            self.assertTrue(os.path.islink(prefix.unix(agent.INSTALL_DIR)))

    def test_install_paths_of_a_root_or_not_absolute_clean_nothing(self):
        with harness.Prefix("cleanup-scope-install-paths") as prefix:
            roots = {path: prefix.unix(path) for path in REACHABLE}
            for path, entries in REACHABLE.items():
                tree.lay_out(roots[path], entries)
            tree.lay_out(prefix.unix(r"C:\Agent"),
                         ["LOG/", "LOG/x.log", "DeIsL1.isu"])

            def reachable():
                return {path: {entry: os.path.exists(
                    os.path.join(root, *entry.rstrip("/").split("/")))
                    for entry in REACHABLE[path]}
                    for path, root in roots.items()}

            before = reachable()
            for install_path in NO_CLEANUP_PATHS + [r"C:\Agent"]:
                agent.install_registry(prefix, install_path=install_path)
                run = prefix.run_program(cwd=CURRENT_DIR)
                self.assertEqual(run.status, 1, install_path)
                self.assertEqual(reachable(), before, install_path)
            # The outside uninstaller is started on the log in a directory
            # opened to be cleaned only: once, by the last run. Any earlier
            # start would have been recorded before it.
            launched = self.wait_for_launches(prefix, 1)
            self.assertEqual(launched[-1], "launched console=0 " +
                             prefix.windows_dir + r"\uninst.exe -a -f" +
                             r"C:\Agent\DeIsL1.isu")
            # The normal path beside them is cleaned.
            self.assertFalse(os.path.exists(prefix.unix(r"C:\Agent\LOG")))

    def wait_for_launches(self, prefix, count, timeout=20.0):
        """The uninstaller's launch records once there are count of them."""
        deadline = time.monotonic() + timeout
        while True:
            launched = [text for _, text in
                        prefix.records(prefix.uninst_record)
                        if text.startswith("launched")]
            if len(launched) >= count or time.monotonic() > deadline:
                self.assertEqual(len(launched), count)
                return launched
            time.sleep(0.05)


if __name__ == "__main__":
    harness.main()
