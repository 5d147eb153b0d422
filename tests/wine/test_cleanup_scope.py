"""The install directory's cleanup stays inside its scope: a LOG or DRINFO
that is itself a link to a directory elsewhere is never walked, while an
install directory that is a link is cleaned where it leads."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agent  # noqa: E402
import harness  # noqa: E402
import tree  # noqa: E402

# Directories outside the install directory, with files in subdirectories.
LOG_TARGET = ["top.log", "2024/", "2024/jan.log", "2024/deep/",
              "2024/deep/trace.txt"]
DRINFO_TARGET = ["disk.inf", "disks/", "disks/c.inf", "disks/more/",
                 "disks/more/d.inf"]
INSTALL_ENTRIES = ["a.tmp", "b.LOG", "keep.txt", "DeIsL1.isu"]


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


if __name__ == "__main__":
    harness.main()
