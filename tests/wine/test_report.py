"""The run report of the real program under Wine: one new file in the
account's temporary directory with the header and the closing line, and a
run that cannot write one behaves as any other run."""

import datetime
import getpass
import glob
import os
import re
import shutil
import socket
import sys
import unittest

from winekit import agent, harness, tree


NAME = re.compile(r"^UninstallAgent-(\d{8})-(\d{6})-(\d+)\.log$")
STAMP = "%Y-%m-%d %H:%M:%S"


def temp_directory(prefix):
    """The account's temporary directory on the Linux side."""
    found = [path for path in glob.glob(os.path.join(prefix.drive_c, "users",
                                                     "*", "Temp"))
             if os.path.basename(os.path.dirname(path)) != "Public"]
    if len(found) != 1:
        raise AssertionError("temporary directories: %s" % found)
    return found[0]


def reports(root):
    return sorted(glob.glob(os.path.join(root, "**", "UninstallAgent-*.log"),
                            recursive=True))


def lay_out_agent(prefix):
    install_dir = prefix.unix(agent.INSTALL_DIR)
    tree.lay_out(install_dir, ["LOG/", "LOG/agent.log", "DRINFO/disk.inf",
                               "run.tmp", "DeIsL1.isu"])
    agent.install_registry(prefix)
    return install_dir


class ReportTest(unittest.TestCase):

    def check_run(self, prefix, install_dir, run):
        """The run did all it does whether or not it has a report."""
        self.assertEqual(run.status, 1, run.stderr)
        self.assertEqual(list(tree.snapshot(install_dir)), ["DeIsL1.isu"])
        self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
        prefix.wait_for_record(prefix.uninst_record, "launched")

    def test_report_has_header_and_closing_line(self):
        with harness.Prefix("report-written") as prefix:
            install_dir = lay_out_agent(prefix)
            temp = temp_directory(prefix)
            before = datetime.datetime.now().replace(microsecond=0)
            run = prefix.run_program()
            after = datetime.datetime.now()
            self.check_run(prefix, install_dir, run)

            written = reports(prefix.drive_c)
            self.assertEqual([os.path.dirname(p) for p in written], [temp])
            name = NAME.match(os.path.basename(written[0]))
            self.assertIsNotNone(name, written[0])
            with open(written[0], "rb") as file:
                raw = file.read()
            self.assertTrue(raw.endswith(b"\r\n"))
            self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))
            lines = raw.decode("utf-8").split("\r\n")[:-1]
            self.assertEqual(
                lines[0], "Client Agent for Brimvale uninstaller: run report")
            fields = dict(line.split(": ", 1) for line in lines[1:])
            started = datetime.datetime.strptime(fields["Started"], STAMP)
            finished = datetime.datetime.strptime(fields["Finished"], STAMP)
            self.assertTrue(before <= started <= finished <= after,
                            (before, started, finished, after))
            self.assertEqual(name.group(1) + name.group(2),
                             started.strftime("%Y%m%d%H%M%S"))
            self.assertEqual(name.group(3), fields["Process"])
            self.assertEqual(fields["Computer"].lower(),
                             socket.gethostname().split(".")[0][:15].lower())
            self.assertEqual(fields["Account"], getpass.getuser())
            self.assertEqual(fields["Version"], "1.0.0.1")
            self.assertEqual(fields["Program"].lower(),
                             "c:\\" + harness.PROGRAM.lower())
            self.assertEqual(lines[-1], "Finished: " + fields["Finished"])

    def test_run_without_a_temporary_directory_is_unchanged(self):
        with harness.Prefix("report-impossible") as prefix:
            install_dir = lay_out_agent(prefix)
            temp = temp_directory(prefix)
            # A file where the temporary directory was: nothing can be
            # created below it.
            shutil.rmtree(temp)
            with open(temp, "w") as file:
                file.write("not a directory\n")
            run = prefix.run_program()
            self.check_run(prefix, install_dir, run)
            self.assertEqual(reports(prefix.drive_c), [])
            with open(temp) as file:
                self.assertEqual(file.read(), "not a directory\n")


if __name__ == "__main__":
    harness.main()
