"""How the install directory's walk opens what it removes, as the
program's own NtCreateFile calls show in a +relay trace.

On Windows an open without FILE_OPEN_REPARSE_POINT opens what a link leads
to, so a walk that left it out would delete through a junction into data
outside the install directory; without FILE_OPEN_FOR_BACKUP_INTENT an
administrator's backup and restore privileges do not count. Wine 8 follows
a Unix symbolic link with or without the first and has no access checks
for the second, so neither shows in what the run leaves: only the options
each call received can."""

import re
import struct
import unittest

from winekit import agent, harness, pe_resources, tree, wine_base


ENTRIES = ["LOG/", "LOG/agent.log", "LOG/2024/", "LOG/2024/jan.log",
           "DRINFO/", "DRINFO/state.dat", "run.tmp", "setup.log",
           "keep.txt", "DeIsL1.isu"]
# What the walk opens: each directory and file of LOG and DRINFO, and the
# top level's scratch files; not keep.txt nor DeIsL1.isu.
WALKED = 8
FILE_DIRECTORY_FILE = 0x00000001
FILE_OPEN_FOR_BACKUP_INTENT = 0x00004000
FILE_OPEN_REPARSE_POINT = 0x00200000
# NtCreateFile's options, its ninth argument, and where the call returns.
NT_CREATE_FILE = re.compile(r"Call ntdll\.NtCreateFile\([0-9a-f]+,([0-9a-f]+),"
                            r"((?:[0-9a-f]+,){6})"
                            r"([0-9a-f]+),[0-9a-f]+,[0-9a-f]+\) "
                            r"ret=([0-9a-f]+)")
DELETE = 0x00010000
# SYNCHRONIZE | FILE_READ_ATTRIBUTES: what the look at the log asks.
READ_ATTRIBUTES_ONLY = 0x00100080


def program_image():
    """The program's image as loaded: (base, size) from its PE header."""
    program = pe_resources.Image(
        wine_base.build_dir() + "/" + harness.PROGRAM)
    base = struct.unpack_from("<I", program.data, program.optional + 28)[0]
    size = struct.unpack_from("<I", program.data, program.optional + 56)[0]
    return base, size


def program_opens(relay_log):
    """The (access, options) of each NtCreateFile the program itself made
    (those whose return address lies in its image), in order; the
    system's own calls on its behalf (its report, its libraries) are left
    out."""
    base, size = program_image()
    opens = []
    for line in relay_log.splitlines():
        found = NT_CREATE_FILE.search(line)
        if found and base <= int(found.group(4), 16) < base + size:
            opens.append((int(found.group(1), 16), int(found.group(3), 16)))
    return opens


class WalkOpensTest(unittest.TestCase):

    def test_every_entry_is_opened_itself_with_backup_intent(self):
        with harness.Prefix("walk-opens") as prefix:
            install_dir = prefix.unix(agent.INSTALL_DIR)
            tree.lay_out(install_dir, ENTRIES)
            agent.install_registry(prefix)
            prefix.set_relay_include(["NtCreateFile"])
            run = prefix.run_program(debug="+relay")
            self.assertEqual(run.status, 1)
            self.assertEqual(sorted(tree.snapshot(install_dir)),
                             ["DeIsL1.isu", "keep.txt"])
            opens = program_opens(run.stderr)
            shown = ["%#x %#x" % open for open in opens]
            # The install directory itself, and the system's own folders
            # it is compared with, may be opened by their paths and
            # followed on purpose, to see where they really lead before
            # anything is touched: directories, never with the right to
            # delete. Every entry of the walk is opened itself.
            followed = [(access, options) for access, options in opens
                        if not options & FILE_OPEN_REPARSE_POINT]
            for access, options in followed:
                self.assertTrue(options & FILE_DIRECTORY_FILE, shown)
                self.assertFalse(access & DELETE, shown)
            # The outside uninstaller's log is looked at, not walked: opened
            # itself to read its attributes, once.
            looked = [access for access, options in opens
                      if options & FILE_OPEN_REPARSE_POINT and
                      not access & DELETE]
            self.assertEqual(looked, [READ_ATTRIBUTES_ONLY], shown)
            walked = [access for access, options in opens
                      if options & FILE_OPEN_REPARSE_POINT and
                      access & DELETE]
            self.assertEqual(len(walked), WALKED, shown)
            for access in walked:
                self.assertTrue(access & DELETE, shown)
            for _, options in opens:
                self.assertTrue(options & FILE_OPEN_FOR_BACKUP_INTENT, shown)

if __name__ == "__main__":
    harness.main()
