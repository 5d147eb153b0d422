"""The run report of the real program under Wine: one new file in the
account's temporary directory with the header and the closing line, one
line per step saying what really happened, names already taken in the
temporary directory left alone, and a run that cannot write one behaves as
any other run."""

import datetime
import getpass
import os
import re
import shutil
import socket
import unittest

from winekit import agent, harness, tree
from winekit.run_report import HEADER_LINES, all_lines, file_text, \
    report_lines, reports, split_lines, temp_directory


NAME = re.compile(r"^UninstallAgent-(\d{8})-(\d{6})-(\d+)\.log$")
STAMP = "%Y-%m-%d %H:%M:%S.%f"
STARTED = STAMP + " %z"
SERVICE = 'Service "%s": ' % agent.SERVICE_NAME
ADMIN = 'Administration window "%s": ' % agent.ADMIN_TITLE
AGENT_TREE = [agent.CURRENT_KEY + "\\" + name for name in (
    "common", r"Compression\pkw", "compression", r"Encryption\FW",
    "encryption", "parameters")] + [agent.CURRENT_KEY, agent.AGENT_KEY]
OTHER_PRODUCT = {"OtherProduct": "7"}
DELETE_FAILS = "UninstallAgentDeleteFails.exe"
CAPTION = "UninstallAgent"
WAIT_MS = "20000"
# A zone east of UTC without daylight saving time, as a POSIX rule, which
# needs no time zone database.
ZONE = "XYZ-5:30"
ZONE_OFFSET = datetime.timedelta(hours=5, minutes=30)
# Far longer than a run, far shorter than the zone's offset.
CLOCK_MARGIN = datetime.timedelta(minutes=10)
# A CreateFileW call of a +relay trace: the path, then the access, share
# mode, security attributes, disposition, flags and template, in hex.
CREATE_FILE = re.compile(r'Call [\w.]+\.CreateFileW\([0-9a-f]+ L"([^"]*)",'
                         r"([0-9a-f,]+)\) ret=")
CREATE_NEW = 1
FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000


NOTHING_LEFT = ("Remains: service no, registry tree no, product entry no, "
                "LOG 0 kept, DRINFO 0 kept, scratch files 0 kept, "
                "administration window closed, outside uninstaller started, "
                "programs running from the install directory none")


def one(lines, start):
    """The one line that starts with start."""
    found = [line for line in lines if line.startswith(start)]
    if len(found) != 1:
        raise AssertionError("%d lines start %r:\n%s" %
                             (len(found), start, "\n".join(lines)))
    return found[0]


def utc_now():
    return datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)


def report_creations(relay_log):
    """The report names the program tried to create, in order, as
    (name, disposition, flags)."""
    creations = []
    for line in relay_log.splitlines():
        found = CREATE_FILE.search(line)
        if not found:
            continue
        name = found.group(1).rsplit("\\", 1)[-1]
        arguments = [int(value, 16) for value in found.group(2).split(",")]
        if name.startswith("UninstallAgent-"):
            creations.append((name, arguments[3], arguments[4]))
    return creations


WINDOWS_NT = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion"
REG_VALUE = re.compile(r"^\s+(\w+)\s+REG_\w+\s+(.*)$", re.MULTILINE)


def prefix_windows_version(prefix):
    """The Windows version the prefix gives, as the header writes it:
    "6.1 build 7601 Service Pack 1", from the registry's CurrentVersion,
    CurrentBuildNumber and CSDVersion; checked against what "ver" says."""
    status, output = agent.reg_tool(prefix, "query", WINDOWS_NT)
    if status != 0:
        raise AssertionError("cannot read %s: %s" % (WINDOWS_NT, output))
    values = dict(REG_VALUE.findall(output))
    version = values["CurrentVersion"].strip()
    build = values["CurrentBuildNumber"].strip()
    service_pack = values.get("CSDVersion", "").strip()
    ver = prefix.wine(["cmd", "/c", "ver"]).stdout
    if "%s.%s" % (version, build) not in ver:
        raise AssertionError("ver says %r, the registry %s.%s" %
                             (ver, version, build))
    return "%s build %s%s" % (version, build,
                              " " + service_pack if service_pack else "")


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
            self.assertTrue(raw.startswith(b"\xEF\xBB\xBF"))
            self.assertTrue(raw.endswith(b"\r\n"))
            self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))
            lines, times = split_lines(raw.decode("utf-8"))
            self.assertEqual(
                lines[0], "Client Agent for Brimvale uninstaller: run report")
            self.assertEqual(times, sorted(times))
            fields = dict(line.split(": ", 1) for line in lines[1:])
            started_with_zone = datetime.datetime.strptime(fields["Started"],
                                                           STARTED)
            self.assertEqual(started_with_zone.utcoffset(),
                             datetime.timedelta(0))  # the tests' zone: UTC
            started = started_with_zone.replace(tzinfo=None)
            finished = datetime.datetime.strptime(fields["Finished"], STAMP)
            # The last line's time is the run's length.
            self.assertAlmostEqual(
                (finished - started).total_seconds(), times[-1] / 1000.0,
                delta=1.0)
            self.assertTrue(before <= started.replace(microsecond=0) and
                            started <= finished <= after,
                            (before, started, finished, after))
            self.assertEqual(name.group(1) + name.group(2),
                             started.strftime("%Y%m%d%H%M%S"))
            self.assertEqual(fields["Elevated"], "yes")
            self.assertRegex(fields["Windows"],
                             r"^\d+\.\d+ build \d+(.*)?, 64-bit$")
            # The version the machine really is, its parts in their places.
            self.assertEqual(fields["Windows"],
                             prefix_windows_version(prefix) + ", 64-bit")
            self.assertEqual(fields["Registry view"],
                             "32-bit (HKLM\\SOFTWARE\\WOW6432Node)")
            self.assertRegex(fields["Command line"],
                             r"(?i)uninstallagent\.exe\"?$")
            self.assertEqual(name.group(3), fields["Process"])
            self.assertEqual(fields["Computer"].lower(),
                             socket.gethostname().split(".")[0][:15].lower())
            self.assertEqual(fields["Account"], getpass.getuser())
            self.assertEqual(fields["Version"], "1.0.0.1")
            self.assertEqual(fields["Program"].lower(),
                             "c:\\" + harness.PROGRAM.lower())
            self.assertEqual(lines[-1], "Finished: " + fields["Finished"])
            print("\nreport header under Wine: %s" % "; ".join(
                lines[1:HEADER_LINES]))

    def test_times_are_the_local_time_of_the_zone(self):
        """The report's name and its Started and Finished lines give the
        local time of the zone the program runs in, not UTC."""
        with harness.Prefix("report-time-zone") as prefix:
            earliest = utc_now() + ZONE_OFFSET - CLOCK_MARGIN
            run = prefix.run_program(zone=ZONE)
            latest = utc_now() + ZONE_OFFSET + CLOCK_MARGIN
            self.assertEqual(run.status, 1, run.stderr)
            written = reports(prefix.drive_c)
            self.assertEqual(len(written), 1, written)
            name = NAME.match(os.path.basename(written[0]))
            self.assertIsNotNone(name, written[0])
            lines = all_lines(prefix)
            times = {
                "name": datetime.datetime.strptime(
                    name.group(1) + name.group(2), "%Y%m%d%H%M%S"),
                "Started": datetime.datetime.strptime(
                    one(lines, "Started: ")[len("Started: "):],
                    STARTED).replace(tzinfo=None),
                "Finished": datetime.datetime.strptime(
                    one(lines, "Finished: ")[len("Finished: "):], STAMP),
            }
            self.assertTrue(one(lines, "Started: ").endswith(" +05:30"),
                            one(lines, "Started: "))
            print("\nreport in zone %s: %s, UTC %s" % (
                ZONE, times["Started"], utc_now().replace(microsecond=0)))
            for what, stamp in times.items():
                self.assertTrue(earliest <= stamp <= latest,
                                "%s %s is not the zone's local time, %s to "
                                "%s" % (what, stamp, earliest, latest))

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


class ReportLinesTest(unittest.TestCase):
    """Each line says what the run really did, checked against the prefix
    afterwards."""

    def assertNoErrorText(self, lines):
        """A run where nothing went wrong reads as one."""
        for line in lines:
            self.assertNotRegex(line, r"(?i)error|denied", line)

    def check_registry_removed(self, prefix, lines):
        for key in AGENT_TREE:
            self.assertIn("Registry key HKLM\\%s: deleted" % key, lines)
        self.assertIn("Registry value %s of HKLM\\%s\\Products: deleted" %
                      (agent.PRODUCT_ENTRY, agent.MAKER_KEY), lines)
        dump = agent.dump_maker_key(prefix)
        self.assertFalse([line for line in dump
                          if agent.AGENT_KEY.lower() in line.lower()], dump)

    def check_launch(self, prefix, lines):
        _, text = prefix.wait_for_record(prefix.uninst_record, "launched")
        command = text.split(" ", 2)[2]
        self.assertEqual(one(lines, "Outside uninstaller: "),
                         "Outside uninstaller: started; command line: " +
                         command)

    def test_a_clean_machine(self):
        with harness.Prefix("report-clean") as prefix:
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            lines = report_lines(prefix)
            self.assertEqual(lines[0], ADMIN + "none open")
            self.assertEqual(lines[1], SERVICE + "removing")
            self.assertEqual(lines[2], SERVICE + "not installed")
            self.assertEqual(one(lines, "Install directory: "),
                             "Install directory: none: the agent's registry "
                             "tree HKLM\\%s is not present in the 32-bit or "
                             "the 64-bit view; nothing is installed" %
                             agent.AGENT_KEY)
            self.assertIn("Install directory cleanup: skipped: no install "
                          "directory", lines)
            self.assertIn("Outside uninstaller: not started: no command "
                          "line (no install directory)", lines)
            self.assertEqual(prefix.records(prefix.uninst_record), [])
            for key in AGENT_TREE:
                self.assertEqual(one(lines, "Registry key HKLM\\%s:" % key),
                                 "Registry key HKLM\\%s: not present" % key)
            self.assertEqual(one(lines, "Registry key HKLM\\" +
                                 agent.MAKER_KEY + ":"),
                             "Registry key HKLM\\%s: not present" %
                             agent.MAKER_KEY)
            self.assertEqual(lines[-1], "Result: complete")
            self.assertNoErrorText(lines)
            self.assertEqual(agent.service_state(prefix), "MISSING")

    def test_the_full_footprint(self):
        with harness.Prefix("report-full") as prefix:
            install_dir = lay_out_agent(prefix)
            agent.install_registry(prefix, other_products=OTHER_PRODUCT)
            agent.install_service(prefix, agent.SLOW_STOP)
            agent.start_admin_window(prefix)
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            lines = report_lines(prefix)

            self.assertEqual(lines[0], ADMIN + "asked to close; answered")
            self.assertIn("sc-close",
                          [text for _, text in agent.admin_events(prefix)])
            self.assertEqual(lines[1], SERVICE + "removing")
            self.assertTrue(lines[2].startswith(
                SERVICE + "state before: running, "), lines[2])
            self.assertTrue(lines[3].startswith(
                SERVICE + "stop requested: accepted; reply: stop pending, "),
                lines[3])
            ended = re.match(re.escape(SERVICE) + r"wait ended: stopped, "
                             r"after (\d+) ms; (\d+) status reads, first: "
                             r"stop pending, checkpoint \d+, wait hint " +
                             str(agent.RISING_HINT_MS) + r" ms; last: stopped, checkpoint \d+, wait hint "
                             r"\d+ ms$",
                             one(lines, SERVICE + "wait ended: "))
            self.assertIsNotNone(ended, lines)
            events = agent.service_events(prefix)
            real_stop = events["stopped"] - events["stop-requested"]
            waited = int(ended.group(1))
            print("\nreport: wait of %d ms reported, the service took %d ms "
                  "to stop, %s status reads" % (waited, real_stop,
                                                ended.group(2)))
            self.assertGreaterEqual(waited, real_stop - 50)
            self.assertLessEqual(waited, real_stop + 1000)
            self.assertIn(SERVICE + "deleted; no message box", lines)
            self.assertEqual(agent.service_state(prefix), "MISSING")
            self.assertIn("Progress dialog: shown while the services were "
                          "removed; closed itself", lines)
            self.assertIn("Setup library VANDREL.dll: the product's own "
                          "uninstall entry (ordinal 101) called; it returned",
                          lines)
            self.assertEqual(len(agent.setup_library_calls(prefix)), 1)

            self.assertEqual(one(lines, "Install directory: "),
                             'Install directory: "%s" (value Path of HKLM\\'
                             '%s)' % (agent.INSTALL_DIR, agent.COMMON_KEY))
            self.assertEqual(one(lines, "Install directory cleanup: "),
                             "Install directory cleanup: " + agent.INSTALL_DIR)
            for part in ("LOG", "DRINFO"):
                self.assertRegex(one(lines, "  %s: " % part),
                                 r": [1-9]\d* files? and [1-9]\d* "
                                 r"director(y|ies) deleted, 0 files and 0 "
                                 r"directories kept$")
            self.assertRegex(one(lines, "  scratch files "),
                             r": [1-9]\d* files? deleted, 0 files kept$")
            self.assertEqual(list(tree.snapshot(install_dir)), ["DeIsL1.isu"])
            self.check_launch(prefix, lines)
            self.check_registry_removed(prefix, lines)
            self.assertIn(r'Registry key HKLM\SOFTWARE\kelvarn\Products: '
                          r'kept: another product is listed ("OtherProduct")',
                          lines)
            self.assertEqual(one(lines, r"Registry key HKLM\SOFTWARE\kelvarn:"),
                             r'Registry key HKLM\SOFTWARE\kelvarn: kept: it '
                             r'holds subkey "Products"')
            self.assertIn(r"key SOFTWARE\kelvarn\Products",
                          agent.dump_maker_key(prefix))
            self.assertEqual(lines[-2], NOTHING_LEFT)
            self.assertEqual(lines[-1], "Result: complete")
            self.assertNoErrorText(lines)

    def test_a_refused_deletion(self):
        with harness.Prefix("report-delete-fails",
                            program=DELETE_FAILS) as prefix:
            agent.install_registry(prefix)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            _, program = prefix.start_program()
            status, _ = prefix.probe("msgbox", CAPTION, WAIT_MS)
            self.assertEqual(status, 0, "no message box appeared")
            # While the box waits, the report already tells why.
            written = reports(prefix.drive_c)
            self.assertEqual(len(written), 1, written)
            with open(written[0], "rb") as file:
                so_far, _ = split_lines(file.read().decode("utf-8"))
            refusal = [line for line in so_far if line.startswith(
                SERVICE + "deletion refused")]
            self.assertEqual(len(refusal), 1, so_far)
            self.assertRegex(refusal[0], r"\(error 5: .+\); message box "
                             r"shown, the run waits for its OK$")
            self.assertFalse([line for line in so_far
                              if line.startswith("Finished: ")])
            status, dismissed = prefix.probe("dismiss", CAPTION, WAIT_MS)
            self.assertEqual(dismissed.get("dismissed"), "1")
            self.assertEqual(program.wait(timeout=30), 1)
            lines = report_lines(prefix)
            self.assertIn(refusal[0], lines)
            self.assertEqual(agent.service_state(prefix), "STOPPED")
            self.assertTrue(lines[-2].startswith(
                "Remains: service yes (stopped), registry tree no, product "
                "entry no, "), lines[-2])
            self.assertEqual(lines[-1], "Result: incomplete: service")

    def test_a_hung_administration_window(self):
        with harness.Prefix("report-hung-window") as prefix:
            agent.install_registry(prefix)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            agent.start_admin_window(prefix, "--hung")
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            lines = report_lines(prefix)
            self.assertRegex(lines[0], "^" + re.escape(ADMIN) +
                             r"asked to close; not answered within 5000 ms "
                             r"\(error 1460: .+\)$")
            self.assertEqual([text for _, text in agent.admin_events(prefix)],
                             ["ready"])
            self.assertIn(SERVICE + "deleted; no message box", lines)
            # The window answers once its hang is over, and goes: the
            # last lines say whether it was still open then.
            self.assertRegex(lines[-2], r"^Remains: service no, registry "
                             r"tree no, product entry no, .*administration "
                             r"window (open|closed), ")
            if "administration window open" in lines[-2]:
                self.assertEqual(lines[-1],
                                 "Result: incomplete: administration window")
            else:
                self.assertEqual(lines[-1], "Result: complete")

    def test_a_service_that_runs_on_after_its_deletion(self):
        """A service that does not accept the stop request is only marked
        for deletion: it runs on until it stops, so the last lines ask for
        a restart."""
        with harness.Prefix("report-marked-running") as prefix:
            install_dir = lay_out_agent(prefix)
            agent.install_service(prefix, agent.REFUSES_STOP)
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            lines = report_lines(prefix)
            self.assertRegex(one(lines, SERVICE + "stop requested: "),
                             r"refused \(error 1052: .+\); status read anew$")
            self.assertEqual(one(lines, SERVICE + "marked for deletion"),
                             SERVICE + "marked for deletion, still running: "
                             "it goes once it stops (restart needed); no "
                             "message box")
            self.assertEqual(agent.service_state(prefix), "RUNNING")
            self.assertEqual(list(tree.snapshot(install_dir)), ["DeIsL1.isu"])
            self.assertTrue(lines[-2].startswith(
                "Remains: service marked for deletion (running), registry "
                "tree no, product entry no, LOG 0 kept, "), lines[-2])
            self.assertEqual(lines[-1], "Result: restart needed: service marked "
                             "for deletion")

    def test_no_install_path(self):
        """A Path value too long to read: no file can be found, so every
        file of the agent may be left, and the last lines say so."""
        with harness.Prefix("report-no-install-path") as prefix:
            install_dir = lay_out_agent(prefix)
            agent.install_registry(prefix, install_path="C:\\" + "p" * 300)
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            lines = report_lines(prefix)
            self.assertRegex(one(lines, "Install directory: "),
                             r"none: value Path too long: \d+ bytes, 510 fit")
            self.assertIn("LOG", tree.snapshot(install_dir))
            self.assertEqual(prefix.records(prefix.uninst_record), [])
            self.assertEqual(lines[-1], "Result: incomplete: LOG, DRINFO, "
                             "scratch files, outside uninstaller not started")

    def test_the_outside_uninstaller_missing(self):
        with harness.Prefix("report-no-uninstaller") as prefix:
            install_dir = lay_out_agent(prefix)
            os.remove(prefix.unix(prefix.windows_dir + r"\uninst.exe"))
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            lines = report_lines(prefix)
            self.assertRegex(one(lines, "Outside uninstaller: "),
                             r"^Outside uninstaller: did not start \(error 2: "
                             r".+\); command line: ")
            self.assertEqual(list(tree.snapshot(install_dir)), ["DeIsL1.isu"])
            self.assertTrue(lines[-2].endswith(
                "administration window closed, outside uninstaller not "
                "started, programs running from the install directory none"),
                lines[-2])
            self.assertEqual(lines[-1], "Result: incomplete: outside "
                             "uninstaller not started")

    def test_an_install_directory_linked_to_the_drive_root(self):
        """The install directory is a link to the drive's root: its text
        passes the root rule, but where it leads does not, so nothing is
        cleaned there (the root's own LOG and *.log files stay)."""
        with harness.Prefix("report-linked-to-root") as prefix:
            drive = prefix.drive_c
            tree.lay_out(drive, ["LOG/system.log", "DRINFO/disk.inf",
                                 "boot.log", "setup.tmp"])
            os.symlink(".", os.path.join(drive, "AgentLink"))
            agent.install_registry(prefix, install_path=r"C:\AgentLink")
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            for kept in ("LOG/system.log", "DRINFO/disk.inf", "boot.log",
                         "setup.tmp"):
                self.assertTrue(os.path.exists(os.path.join(drive, kept)),
                                kept)
            # The link leads to itself: gone, before the report is looked
            # for in the whole drive.
            os.remove(os.path.join(drive, "AgentLink"))
            lines = report_lines(prefix)
            self.assertEqual(one(lines, "Install directory cleanup: "),
                             "Install directory cleanup: skipped: "
                             "C:\\AgentLink leads to C:\\, a drive's or a "
                             "share's root")
            self.assertEqual(lines[-1], "Result: incomplete: LOG, DRINFO, "
                             "scratch files, outside uninstaller not started")

    def check_kept_in_log(self, name, arrange, reason):
        """A run whose LOG holds something the cleanup keeps: every line
        says what happened, the cleanup's with the entry kept and why."""
        with harness.Prefix(name) as prefix:
            install_dir = lay_out_agent(prefix)
            kept = arrange(prefix, install_dir)
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            lines = report_lines(prefix)
            self.assertTrue(os.path.lexists(kept), kept)
            self.assertEqual(one(lines, "Install directory: "),
                             'Install directory: "%s" (value Path of HKLM\\'
                             '%s)' % (agent.INSTALL_DIR, agent.COMMON_KEY))
            self.assertEqual(lines.index(one(lines, "Install directory: ")) +
                             1, lines.index(one(
                                 lines, "Install directory cleanup: ")))
            log = agent.INSTALL_DIR + "\\LOG"
            self.assertRegex(one(lines, "  LOG: "),
                             r": 1 file and 0 directories deleted, "
                             r"\d+ files? and \d+ director(y|ies) kept$")
            self.assertRegex(one(lines, "    kept: " + log + "\\"),
                             r"\\%s \(%s" % (re.escape(os.path.basename(kept)),
                                               reason))
            self.assertRegex(one(lines, "    kept: %s (" % log),
                             r"something in it stayed \(error 145: .+\)\)$")
            self.check_launch(prefix, lines)
            # The install path stays for the next run, with the keys above
            # it; the rest of the tree and the product entry go.
            self.assertIn("Registry key HKLM\\%s\\common: kept: it holds the "
                          "install path (value Path), for the next run to "
                          "finish what this run left (the Result line says "
                          "what)" %
                          agent.CURRENT_KEY, lines)
            self.assertIn("Registry value %s of HKLM\\%s\\Products: deleted" %
                          (agent.PRODUCT_ENTRY, agent.MAKER_KEY), lines)
            self.assertEqual(agent.dump_maker_key(prefix), [
                r"key SOFTWARE\kelvarn",
                r"key SOFTWARE\kelvarn\brimvaleagent",
                r"key SOFTWARE\kelvarn\brimvaleagent\currentversion",
                r"key SOFTWARE\kelvarn\brimvaleagent\currentversion\common",
                r"value SOFTWARE\kelvarn\brimvaleagent\currentversion\common "
                r"Path=sz:" + agent.INSTALL_DIR])
            self.assertRegex(lines[-2], r"^Remains: service no, registry "
                             r"tree install path kept for the next run, "
                             r"product entry no, LOG [1-9]\d* kept, "
                             r"DRINFO 0 kept, scratch files 0 kept, ")
            self.assertEqual(lines[-1], "Result: incomplete: registry "
                             "install path (kept for the next run), LOG")

    def test_a_link_in_log(self):
        def arrange(prefix, install_dir):
            outside = prefix.unix(r"C:\outside")
            tree.lay_out(outside, ["precious.txt"])
            link = os.path.join(install_dir, "LOG", "outside")
            os.symlink(outside, link)
            return link
        self.check_kept_in_log("report-link-in-log", arrange,
                               r"a link, not removed \(error 145: ")

    def test_a_read_only_file(self):
        def arrange(prefix, install_dir):
            held = os.path.join(install_dir, "LOG", "locked.log")
            tree.lay_out(install_dir, ["LOG/locked.log"])
            os.chmod(held, 0o444)
            return held
        self.check_kept_in_log("report-read-only-file", arrange,
                               r"read-only \(error 5: ")


class UsageTest(unittest.TestCase):

    def test_a_usage_request_shows_the_usage_and_does_nothing_else(self):
        """Started with /? the program shows its usage in a message box,
        and once it is dismissed exits with 0, having touched nothing:
        no report, the service, the window and the files all there."""
        with harness.Prefix("usage") as prefix:
            install_dir = lay_out_agent(prefix)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            agent.start_admin_window(prefix)
            before = tree.snapshot(install_dir)
            _, program = prefix.start_program(["/?"])
            status, found = prefix.probe("msgbox", CAPTION, WAIT_MS)
            self.assertEqual(status, 0, "no message box appeared")
            # Its first line; the probe prints one line of the box's text.
            self.assertTrue(found.get("text", "").startswith(
                "UninstallAgent.exe removes the Client Agent for Brimvale"),
                found)
            status, dismissed = prefix.probe("dismiss", CAPTION, WAIT_MS)
            self.assertEqual(dismissed.get("dismissed"), "1")
            self.assertEqual(program.wait(timeout=30), 0)
            self.assertEqual(reports(prefix.drive_c), [])
            self.assertEqual(agent.service_state(prefix), "RUNNING")
            self.assertEqual([text for _, text in agent.admin_events(prefix)],
                             ["ready"])
            self.assertEqual(tree.snapshot(install_dir), before)
            self.assertNotEqual(agent.dump_maker_key(prefix), ["MISSING"])


class ReportNameTest(unittest.TestCase):

    def test_planted_file_and_link_are_left_alone(self):
        """Every name the report could take in the next seconds is taken:
        its first name by a file, its second by a link to a file outside,
        and the summary file's name beside the third by a link that leads
        nowhere. None is opened or changed; the report goes to the third,
        and no summary file is written beside it.

        Under Wine an exclusive create never follows a link; on Windows
        it follows one to create the link's target, unless it asks for the
        link itself. So each name is asked for as a new file and with the
        reparse-point flag, as the program's call trace shows."""
        with harness.Prefix("report-planted") as prefix:
            install_dir = lay_out_agent(prefix)
            temp = temp_directory(prefix)
            victim = prefix.unix(r"C:\victim.txt")
            with open(victim, "w") as file:
                file.write("victim\n")
            nowhere = prefix.unix(r"C:\nowhere.json")
            # Process ids grow in steps of 4 from the last one; seconds from
            # now to well past the program's start.
            last = int(prefix.fixture(["pid"])[0])
            now = datetime.datetime.now()
            planted = {}
            for second in range(-1, 10):
                stamp = (now + datetime.timedelta(seconds=second)).strftime(
                    "%Y%m%d-%H%M%S")
                for pid in range(last + 4, last + 100, 4):
                    base = os.path.join(temp, "UninstallAgent-%s-%d" %
                                        (stamp, pid))
                    with open(base + ".log", "w") as file:
                        file.write("planted\n")
                    os.symlink(victim, base + "-1.log")
                    os.symlink(nowhere, base + "-2.json")
                    planted[base] = os.stat(base + ".log").st_mtime_ns
            prefix.set_relay_include(["CreateFileW"])
            run = prefix.run_program(debug="+relay")
            self.check_run(prefix, install_dir, run)

            written = [path for path in reports(prefix.drive_c)
                       if not any(path in (base + ".log", base + "-1.log")
                                  for base in planted)]
            self.assertEqual(len(written), 1, written)
            self.assertTrue(written[0].endswith("-2.log"), written[0])
            self.assertIn(written[0][:-len("-2.log")], planted,
                          "the planted names missed the report's name")
            for base, mtime in planted.items():
                with open(base + ".log") as file:
                    self.assertEqual(file.read(), "planted\n")
                self.assertEqual(os.stat(base + ".log").st_mtime_ns, mtime)
                self.assertEqual(os.readlink(base + "-1.log"), victim)
                self.assertEqual(os.readlink(base + "-2.json"), nowhere)
            self.assertFalse(os.path.lexists(nowhere))
            with open(victim) as file:
                self.assertEqual(file.read(), "victim\n")
            with open(written[0], "rb") as file:
                self.assertTrue(file.read().startswith(
                    b"\xEF\xBB\xBFClient Agent for Brimvale uninstaller: run "
                    b"report\r\n"))
            base = os.path.basename(written[0])[:-len("-2.log")]
            creations = report_creations(run.stderr)
            self.assertEqual([name for name, _, _ in creations],
                             [base + ".log", base + "-1.log", base + "-2.log",
                              base + "-2.json"])
            (line,) = [line for line in split_lines(file_text(written[0]))[0]
                       if line.startswith("Summary file: ")]
            self.assertRegex(line, r"^Summary file: not written: C:\\.*\\" +
                             re.escape(base) + r"-2\.json \(error \d+: .+\)$")
            for name, disposition, flags in creations:
                self.assertEqual(disposition, CREATE_NEW, name)
                self.assertTrue(flags & FILE_FLAG_OPEN_REPARSE_POINT,
                                "%s created with flags %#010x" % (name, flags))

    check_run = ReportTest.check_run


if __name__ == "__main__":
    harness.main()
