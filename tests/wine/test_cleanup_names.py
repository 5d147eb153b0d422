"""Every name is removed as stored: names that no ANSI code page holds
(Cyrillic, Japanese, characters outside the Basic Multilingual Plane),
names with trailing dots or spaces, and entries far deeper than 260
characters; the install path itself is read in the ANSI code page and
converted once."""

import unittest

from winekit import agent, harness, tree


# "é" and "€" are in the Western ANSI code page (0xE9 and 0x80): the
# program reads each as one byte and converts it.
INSTALL_DIR = "C:\\Agent Caf\u00e9 \u20ac"
REMOVED_TOP = ["作業.tmp", "😀.LOG", "ЖУРНАЛ.Log"]
KEPT_TOP = ["DeIsL1.isu", "x.tmpл", "作業.tmpx", "день.tm", "keep.tmp.",
            "keep.log "]
TREES = ["LOG/журнал/день.log", "LOG/日志.txt", "LOG/𝒜𝒷𝒸/😀.dat",
         "LOG/trail.", "LOG/space /x.txt", "DRINFO/データ/disk.inf",
         "DRINFO/Ωμέγα/𝒜.inf"]


def deep_chain(top, units):
    """A file about units UTF-16 units deep below the install directory."""
    path = top
    part = 0
    while len(INSTALL_DIR) + len(path) + 60 < units:
        part += 1
        path += "/" + ("каталог-%02d-" % part) + "d" * 30
    return path + "/" + "f" * (units - len(INSTALL_DIR) - len(path) - 2)


class CleanupNamesTest(unittest.TestCase):

    def test_names_outside_the_code_page_and_deep_entries_go(self):
        with harness.Prefix("cleanup-names") as prefix:
            install_dir = prefix.unix(INSTALL_DIR)
            deep = [deep_chain("LOG/deep300", 300),
                    deep_chain("LOG/deep1000", 1000)]
            tree.lay_out(install_dir, REMOVED_TOP + KEPT_TOP + TREES + deep)
            for entry in deep:
                windows = INSTALL_DIR + "\\" + entry.replace("/", "\\")
                self.assertGreater(len(windows), 290 if "300" in entry
                                   else 990)
            agent.install_registry(prefix, install_path=INSTALL_DIR)
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            self.assertEqual(sorted(tree.snapshot(install_dir)),
                             sorted(KEPT_TOP))


if __name__ == "__main__":
    harness.main()
