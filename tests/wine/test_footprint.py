"""The program's whole footprint: the install directory's cleanup, the
start of the outside uninstaller and the order of launch and registry
removal."""

import os
import re
import unittest

from winekit import agent, harness, tree


# What the install directory holds before the run. LOG/outside is a
# directory link to a directory outside the install directory.
INSTALL_DIR_ENTRIES = [
    "LOG/", "LOG/agent.log", "LOG/2024/", "LOG/2024/jan.log",
    "LOG/2024/deep/", "LOG/2024/deep/trace.txt", "LOG/empty/",
    "DRINFO/", "DRINFO/state.dat", "DRINFO/disks/", "DRINFO/disks/c.inf",
    "DRINFO/disks/more/", "DRINFO/disks/more/d.inf",
    "a.tmp", "b.LOG", "agent.tmpl", "notes.logbook", "keep.txt",
    "DeIsL1.isu", "old.log/", "old.log/inside.txt",
]
OUTSIDE_ENTRIES = ["precious.txt", "sub/", "sub/kept.dat"]
LINK = "LOG/outside"
# Gone after the run: the scratch files, and everything in LOG and DRINFO
# but the link (which Wine 8 cannot remove as a directory, so it and LOG
# stay).
REMOVED_FILES = {"a.tmp", "b.LOG"}
RELAY_FUNCTIONS = ["CreateProcessA", "CreateProcessW", "RegDeleteKeyA",
                   "RegDeleteKeyExA", "RegDeleteTreeA", "RegDeleteValueA",
                   "SHDeleteKeyA", "SHDeleteValueA", "Sleep"]
PAUSE_BEFORE_LAUNCH_MS = 2000
# With +pid, a relay line starts "<process>:<thread>:".
RELAY_CALL = re.compile(
    r"^([0-9a-f]+):[0-9a-f]+:Call [\w.]+\.(\w+)\((.*)\) ret=")
DETACHED_PROCESS = 0x8


def expected_after(before):
    kept = {}
    for path, description in before.items():
        in_cleaned_tree = path.split("/")[0] in ("LOG", "DRINFO")
        if path in REMOVED_FILES:
            continue
        if in_cleaned_tree and path not in ("LOG", LINK):
            continue
        kept[path] = description
    return kept


class FootprintTest(unittest.TestCase):

    def lay_out(self, prefix):
        install_dir = prefix.unix(agent.INSTALL_DIR)
        outside = prefix.unix(r"C:\outside")
        tree.lay_out(install_dir, INSTALL_DIR_ENTRIES)
        tree.lay_out(outside, OUTSIDE_ENTRIES)
        os.symlink(outside, os.path.join(install_dir, *LINK.split("/")))
        agent.install_registry(prefix)
        return install_dir, outside

    def test_cleans_install_directory_and_starts_uninstaller(self):
        with harness.Prefix("footprint-cleanup-launch") as prefix:
            install_dir, outside = self.lay_out(prefix)
            before = tree.snapshot(install_dir)
            outside_before = tree.snapshot(outside)
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            self.assertNotIn("exit", [text for _, text in
                                      prefix.records(prefix.uninst_record)],
                             "the program waited for the uninstaller")
            self.assertEqual(tree.snapshot(install_dir),
                             expected_after(before))
            self.assertEqual(tree.snapshot(outside), outside_before)
            launched, text = prefix.wait_for_record(prefix.uninst_record,
                                                    "launched")
            print("\nfootprint: uninstaller started %d ms after the "
                  "program, which ran %d ms" %
                  (launched - run.started_ms, run.duration_ms))
            command = prefix.windows_dir + r"\uninst.exe -a -f" + \
                agent.INSTALL_DIR + r"\DeIsL1.isu"
            self.assertEqual(text, "launched console=0 " + command)
            self.assertEqual(
                len([e for e in prefix.records(prefix.uninst_record)
                     if e[1].startswith("launched")]), 1)

    def test_registry_removed_after_uninstaller_started(self):
        with harness.Prefix("footprint-launch-order") as prefix:
            agent.install_registry(prefix)
            tree.lay_out(prefix.unix(agent.INSTALL_DIR), ["DeIsL1.isu"])
            prefix.set_relay_include(RELAY_FUNCTIONS)
            run = prefix.run_program(debug="+pid,+relay")
            self.assertEqual(run.status, 1)
            calls = program_calls(run.stderr)
            launches = [i for i, (name, _) in enumerate(calls)
                        if name.startswith("CreateProcess")]
            deletions = [i for i, (name, _) in enumerate(calls)
                         if name.startswith(("RegDelete", "SHDelete"))]
            print("\nlaunch order: %d registry deletions, all after the "
                  "launch: %s" % (len(deletions),
                                  all(i > launches[0] for i in deletions)))
            self.assertEqual(len(launches), 1, calls)
            self.assertTrue(deletions)
            self.assertGreater(min(deletions), launches[0])
            self.assertTrue(creation_flags(calls[launches[0]][1]) &
                            DETACHED_PROCESS)
            # With no service to wait for, the one sleep is the pause, just
            # before the launch.
            sleeps = [(i, int(arguments, 16)) for i, (name, arguments)
                      in enumerate(calls) if name == "Sleep"]
            self.assertEqual(sleeps,
                             [(launches[0] - 1, PAUSE_BEFORE_LAUNCH_MS)])
            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
            # The launch worked: the uninstaller started, once.
            prefix.wait_for_record(prefix.uninst_record, "launched")
            self.assertEqual(
                len([e for e in prefix.records(prefix.uninst_record)
                     if e[1].startswith("launched")]), 1)


def program_calls(relay_log):
    """The traced calls of the process that started the uninstaller, in
    order, as (function, arguments)."""
    calls = [match.groups() for match in
             map(RELAY_CALL.match, relay_log.splitlines()) if match]
    launcher = next(process for process, name, arguments in calls
                    if name.startswith("CreateProcess") and
                    "uninst.exe" in arguments)
    return [(name, arguments) for process, name, arguments in calls
            if process == launcher and name in RELAY_FUNCTIONS]


def creation_flags(arguments):
    """CreateProcess's sixth argument, the fifth from the end."""
    return int(arguments.rsplit(",", 5)[1], 16)


if __name__ == "__main__":
    harness.main()
