"""What a deployment engine reads of a run under Wine: the exit status as a
Windows parent sees it (a stand-in service that starts the program, as an
engine's agent does, and reads all 32 bits of it with GetExitCodeProcess;
a Unix parent sees it modulo 256), with /StandardExitCodes and without;
the report where /LOG asks for it, or beside a taken name, or in the
temporary directory with the reason; "/?" from a service, which ends by
itself; and the one Application event log entry, whose type, id and
strings are read on Wine's eventlog debug channel (Wine 8 stores no
events, so what Event Viewer would show cannot be read here)."""

import os
import shutil
import unittest

from winekit import agent, event_log, harness, tree, wine_base
from winekit.run_report import HEADER_LINES, all_lines, closing_lines, \
    file_text, report_lines, reports, split_lines, summary_fields, \
    summary_file, temp_directory

# A deployment engine's service, which starts the program in the services'
# window station and waits for it for at most 60 s (the test service's
# bound); a whole run takes a few seconds.
RUNNER = "Deployment Runner"
RUNNER_BOUND_S = 60
STANDARD = "/StandardExitCodes"
DEBUG_EVENTS = "+eventlog"
EVENT_SOURCE = "UninstallAgent"
# The test build whose single-run wait ends after 3 s instead of 10 min.
SHORT_WAIT = "UninstallAgentShortWait.exe"
HELD_DIR = r"C:\held"
# A stop long enough for the held-off runs to wait out their bound behind
# it, however busy the machine.
HOLDING_STOP = ["--stop-ms", "30000", "--hint-ms",
                str(agent.RISING_HINT_MS), "--checkpoint-ms", "250"]
HELD_OFF = "Single run: waited 600000 ms for another run; nothing done"
HELD_OFF_EXIT = ("Exit status: 1618 (another run held the machine; "
                 "nothing done; run again later)")
DEFAULT_EXIT = ("Exit status: 1 (the run got to its end; the Result line "
                "tells what remains)")
LOG_DIR = r"C:\logs"
# A directory named outside ASCII: its path in the summary file is escaped.
JOURNAL_DIR = LOG_DIR + "\\\u0436\u0443\u0440\u043d\u0430\u043b"
VERSION = "1.0.0.1"
# The outcome's keyword by the Result line's start.
KEYWORDS = (("Result: complete", "complete"),
            ("Result: restart needed: ", "restart-needed"),
            ("Result: incomplete: ", "incomplete"))


def lay_out_agent(prefix, extra=()):
    install_dir = prefix.unix(agent.INSTALL_DIR)
    tree.lay_out(install_dir, ["LOG/agent.log", "DRINFO/disk.inf", "run.tmp",
                               "DeIsL1.isu"] + list(extra))
    agent.install_registry(prefix)
    return install_dir


def run_from_service(prefix, program, argument, record="runner"):
    """Starts the program from the runner service with the argument; the
    runner's record of its end ("run-ended exit N", all 32 bits)."""
    record = prefix.record_path(record)
    binary = " ".join([prefix.standin("test_service"), "--run", program,
                       "--run-arguments", argument, "--record", record])
    prefix.fixture(["svc-create", RUNNER, binary], ["svc-start", RUNNER])
    _, outcome = prefix.wait_for_record(record, "run-ended",
                                        timeout=RUNNER_BOUND_S + 30)
    return outcome


def windows_path(prefix, path):
    """The Windows path of a file found in the prefix."""
    return "C:\\" + os.path.relpath(path, prefix.drive_c).replace("/", "\\")


def keyword_of(result):
    (keyword,) = [word for start, word in KEYWORDS
                  if result.startswith(start)]
    return keyword


def one_entry(test, run):
    """The run's one event log entry, written under the program's own
    source."""
    found = event_log.entries(run.stderr)
    test.assertEqual(len(found), 1, run.stderr)
    test.assertEqual(found[0].source, EVENT_SOURCE, run.stderr)
    return found[0]


class StandardExitCodesTest(unittest.TestCase):
    """Started from a service with /StandardExitCodes, the run's whole
    status is the engines' code for what it achieved."""

    def check(self, name, arrange, status, result):
        with harness.Prefix(name) as prefix:
            arrange(prefix)
            outcome = run_from_service(prefix, "C:\\" + harness.PROGRAM,
                                       STANDARD)
            self.assertEqual(outcome, "run-ended exit %d" % status)
            lines = report_lines(prefix)
            self.assertEqual(lines[-1], result)
            closing = closing_lines(all_lines(prefix))
            self.assertTrue(closing[1].startswith(
                "Exit status: %d (" % status), closing)
            # The summary file beside the report parses, and says what the
            # Result line and the status the service read say; the Summary
            # line holds the same fields.
            (path,) = reports(prefix.drive_c)
            summary = summary_file(path)
            self.assertEqual(summary["outcome"], keyword_of(result))
            self.assertEqual(summary["status"], status)
            self.assertEqual(summary["restartNeeded"],
                             "goes at the restart" in result or
                             result.startswith("Result: restart needed"))
            self.assertEqual(summary["version"], VERSION)
            self.assertEqual(summary["report"].lower(),
                             windows_path(prefix, path).lower())
            self.assertEqual(summary_fields(closing[3]), summary)
            self.assertEqual(closing[2], "Summary file: " +
                             summary["report"][:-len(".log")] + ".json")
            return summary

    def test_a_clean_footprint_gives_0(self):
        def arrange(prefix):
            lay_out_agent(prefix)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
        summary = self.check("engines-standard-clean", arrange, 0,
                             "Result: complete")
        self.assertEqual((summary["remains"], summary["atRestart"]), ([], []))

    def test_a_read_only_file_kept_gives_1603(self):
        def arrange(prefix):
            install_dir = lay_out_agent(prefix, ["LOG/locked.log"])
            os.chmod(os.path.join(install_dir, "LOG", "locked.log"), 0o444)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
        summary = self.check("engines-standard-read-only", arrange, 1603,
                             "Result: incomplete: registry install path "
                             "(kept for the next run), LOG")
        self.assertEqual(summary["remains"], ["install-path-kept", "log"])

    def test_a_service_running_when_deleted_gives_3010(self):
        def arrange(prefix):
            lay_out_agent(prefix)
            agent.install_service(prefix, agent.REFUSES_STOP)
        summary = self.check("engines-standard-service-runs-on", arrange,
                             3010, "Result: restart needed: service marked "
                             "for deletion")
        self.assertEqual((summary["remains"], summary["atRestart"]),
                         ([], ["service"]))


class HeldOffTest(unittest.TestCase):

    def test_a_run_held_off_exits_with_1618_in_both_modes(self):
        """While one run holds the machine, a test build whose wait ends
        after 3 s gives up: 1618 read whole by a service with
        /StandardExitCodes, and 1618 without it (a Unix parent sees 82),
        its report and its error entry saying it did nothing."""
        with harness.Prefix("engines-held-off") as prefix:
            install_dir = lay_out_agent(prefix)
            agent.install_service(prefix, HOLDING_STOP)
            os.makedirs(prefix.unix(HELD_DIR))
            for name, target in ((SHORT_WAIT, harness.PROGRAM),
                                 (harness.SETUP_LIBRARY,
                                  harness.SETUP_LIBRARY)):
                shutil.copy(os.path.join(wine_base.build_dir(), name),
                            prefix.unix(HELD_DIR + "\\" + target))
            _, holder = prefix.start_program()
            prefix.wait_for_record(prefix.record_path("service"),
                                   "stop-requested")
            held = HELD_DIR + "\\" + harness.PROGRAM
            outcome = run_from_service(prefix, held, STANDARD)
            self.assertEqual(outcome, "run-ended exit 1618")
            out = prefix.wine([held], env=dict(prefix.env,
                                               WINEDEBUG=DEBUG_EVENTS))
            self.assertEqual(out.status, 1618 % 256)
            # Both gave up while the holder still held the machine.
            self.assertIsNone(holder.poll())
            self.assertEqual(holder.wait(timeout=120), 1)

            written = [split_lines(file_text(path))[0]
                       for path in reports(prefix.drive_c)]
            held_off = [lines for lines in written
                        if lines[HEADER_LINES] == HELD_OFF]
            self.assertEqual(len(held_off), 2, written)
            for lines in held_off:
                self.assertEqual(len(lines), HEADER_LINES + 6, lines)
                closing = closing_lines(lines)
                self.assertEqual(closing[0], "Event log: Application entry "
                                 "7104 (error) written, source "
                                 "UninstallAgent")
                self.assertEqual(closing[1], HELD_OFF_EXIT)
            entry = one_entry(self, out)
            self.assertEqual((entry.type, entry.event_id, entry.channels),
                             ("error", 7104, {"error"}))
            self.assertEqual(entry.strings[:3], ["held-off", "1618", VERSION])
            self.assertRegex(entry.strings[3], r"^C:\\.*\\Temp\\"
                             r"UninstallAgent-\d{8}-\d{6}-\d+\.log$")
            self.assertEqual(entry.strings[4:], [HELD_OFF])
            # The holder did the whole uninstall.
            self.assertEqual(list(tree.snapshot(install_dir)), ["DeIsL1.isu"])


class LogSwitchTest(unittest.TestCase):

    def report_at(self, prefix, path):
        """The lines of the report at a Windows path; checks that it is
        the only one in the temporary directory's absence."""
        lines, _ = split_lines(file_text(prefix.unix(path)))
        closing_lines(lines)
        return lines

    def test_both_forms_put_the_report_where_asked(self):
        with harness.Prefix("engines-log-where-asked") as prefix:
            os.makedirs(prefix.unix(LOG_DIR + r"\my logs"))
            os.makedirs(prefix.unix(JOURNAL_DIR))
            temp = temp_directory(prefix)
            asked = [(["/LOG=" + LOG_DIR + r"\u.log"], LOG_DIR + r"\u.log"),
                     (["/log", LOG_DIR + r"\my logs\u.log"],
                      LOG_DIR + r"\my logs\u.log"),
                     (["/LOG=" + JOURNAL_DIR + r"\u.log"],
                      JOURNAL_DIR + r"\u.log")]
            for arguments, path in asked:
                run = prefix.run_program(arguments=arguments,
                                         debug=DEBUG_EVENTS)
                self.assertEqual(run.status, 1, run.stderr)
                lines = self.report_at(prefix, path)
                self.assertEqual(lines[HEADER_LINES - 1],
                                 "Report: %s (as /LOG asked)" % path)
                self.assertEqual(closing_lines(lines)[1], DEFAULT_EXIT)
                entry = one_entry(self, run)
                self.assertEqual((entry.type, entry.event_id,
                                  entry.channels),
                                 ("information", 7101, {"information"}))
                self.assertEqual(entry.strings, [
                    "nothing-installed", "1", VERSION, path,
                    "Result: complete"])
                # Beside the report, its path whole, escaped as ASCII.
                summary = summary_file(prefix.unix(path))
                self.assertEqual(summary["report"], path)
                self.assertEqual(summary_fields(closing_lines(lines)[3]),
                                 summary)
            self.assertEqual(reports(temp), [])

    def test_a_taken_name_a_link_and_a_missing_directory(self):
        """A file at the name is left as it was and the report goes
        beside it; so with a link at the name, which leads nowhere and
        still leads nowhere after; with no such directory the report goes
        to the temporary directory, and its header says why."""
        with harness.Prefix("engines-log-taken") as prefix:
            logs = prefix.unix(LOG_DIR)
            os.makedirs(logs)
            with open(os.path.join(logs, "u.log"), "w") as file:
                file.write("kept\n")
            victim = prefix.unix(r"C:\victim.log")
            os.symlink(victim, os.path.join(logs, "v.log"))

            run = prefix.run_program(arguments=["/LOG", LOG_DIR + r"\u.log"])
            self.assertEqual(run.status, 1, run.stderr)
            lines = self.report_at(prefix, LOG_DIR + r"\u-1.log")
            self.assertEqual(lines[HEADER_LINES - 1],
                             r"Report: C:\logs\u-1.log (/LOG asked for "
                             r"C:\logs\u.log, a name already taken)")
            with open(os.path.join(logs, "u.log")) as file:
                self.assertEqual(file.read(), "kept\n")

            run = prefix.run_program(arguments=["/LOG=" + LOG_DIR +
                                                r"\v.log"])
            self.assertEqual(run.status, 1, run.stderr)
            self.report_at(prefix, LOG_DIR + r"\v-1.log")
            self.assertFalse(os.path.lexists(victim))
            self.assertEqual(os.readlink(os.path.join(logs, "v.log")),
                             victim)

            temp = temp_directory(prefix)
            run = prefix.run_program(arguments=[r"/LOG=C:\nodir\u.log",
                                                STANDARD])
            self.assertEqual(run.status, 0, run.stderr)
            (written,) = reports(temp)
            lines, _ = split_lines(file_text(written))
            self.assertRegex(lines[HEADER_LINES - 1],
                             r"^Report: C:\\.*\\Temp\\UninstallAgent-\d{8}-"
                             r"\d{6}-\d+\.log \(/LOG asked for "
                             r"C:\\nodir\\u\.log, not used: error 3: .+\)$")
            self.assertFalse(os.path.exists(prefix.unix(r"C:\nodir")))
            # Each report's summary file beside it, the taken names and
            # the link left as they were.
            self.assertEqual(sorted(os.listdir(logs)),
                             ["u-1.json", "u-1.log", "u.log", "v-1.json",
                              "v-1.log", "v.log"])


class UsageFromAServiceTest(unittest.TestCase):

    def test_a_usage_request_from_a_service_ends_by_itself(self):
        """Started from a service, where no one could answer its box, "/?"
        shows none and ends with 0 at once, having done nothing."""
        with harness.Prefix("engines-usage-from-a-service") as prefix:
            install_dir = lay_out_agent(prefix)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            before = tree.snapshot(install_dir)
            started = harness.now_ms()
            outcome = run_from_service(prefix, "C:\\" + harness.PROGRAM, "/?")
            self.assertEqual(outcome, "run-ended exit 0")
            print("\n/? from a service: ended %d ms after the service's "
                  "start" % (harness.now_ms() - started))
            self.assertEqual(reports(prefix.drive_c), [])
            self.assertEqual(tree.snapshot(install_dir), before)
            self.assertEqual(agent.service_state(prefix), "RUNNING")


class EventEntryTest(unittest.TestCase):
    """The entry's type follows the outcome: a warning when only a restart
    is missing, an error when something else remains."""

    def check(self, name, arrange, entry_type, event_id, result):
        with harness.Prefix(name) as prefix:
            arrange(prefix)
            run = prefix.run_program(debug=DEBUG_EVENTS)
            self.assertEqual(run.status, 1, run.stderr)
            lines = all_lines(prefix)
            closing = closing_lines(lines)
            self.assertEqual(lines[-len(closing) - 1], result)
            self.assertEqual(closing[0], "Event log: Application entry %d "
                             "(%s) written, source UninstallAgent" %
                             (event_id, entry_type))
            entry = one_entry(self, run)
            self.assertEqual((entry.type, entry.category, entry.event_id,
                              entry.channels),
                             (entry_type, 0, event_id, {entry_type}))
            (path,) = reports(prefix.drive_c)
            # The documented values, in their order.
            self.assertEqual(entry.strings[:3],
                             [keyword_of(result), "1", VERSION])
            self.assertEqual(entry.strings[3].lower(),
                             windows_path(prefix, path).lower())
            self.assertEqual(entry.strings[4:], [result])
            self.assertEqual(summary_file(path)["report"], entry.strings[3])

    def test_a_restart_needed_is_a_warning(self):
        def arrange(prefix):
            lay_out_agent(prefix)
            agent.install_service(prefix, agent.REFUSES_STOP)
        self.check("engines-event-restart", arrange, "warning", 7102,
                   "Result: restart needed: service marked for deletion")

    def test_an_incomplete_run_is_an_error(self):
        def arrange(prefix):
            install_dir = lay_out_agent(prefix, ["LOG/locked.log"])
            os.chmod(os.path.join(install_dir, "LOG", "locked.log"), 0o444)
            agent.install_service(prefix, agent.REFUSES_STOP)
        self.check("engines-event-incomplete", arrange, "error", 7103,
                   "Result: incomplete: registry install path (kept for the "
                   "next run), LOG; goes at the restart: service marked for "
                   "deletion")


if __name__ == "__main__":
    harness.main()
