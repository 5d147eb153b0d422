"""Runs started from a deployment tool's service, in the window station
services get, where no window on the user's desktop can be seen: the
administration program running from the install directory is found in the
process list and named, and the run is not complete; with nothing running
there (the program itself started from the install directory) it is, and
the window's line says it could not look. A service that depends on the
agent's is left alone."""

import os
import re
import shutil
import unittest

from winekit import agent, harness
from winekit.run_report import report_lines


# A deployment tool's service, which starts the program in the services'
# window station and waits for it for at most 60 s; a whole run takes a few
# seconds.
RUNNER = "Deployment Runner"
RUNNER_BOUND_S = 60
# No blank in it: the runner's binary path names the program to start.
INSTALL_DIR = r"C:\Agent"
ADMIN_IMAGE = INSTALL_DIR + r"\Admin\agentadm.exe"
WINDOW = 'Administration window "%s": ' % agent.ADMIN_TITLE
SERVICE = 'Service "%s": ' % agent.SERVICE_NAME
PROGRAMS = "Programs running from the install directory: "
NOT_SEEN = ("windows on a user's desktop cannot be seen from here, no "
            "interactive desktop (window station not interactive)")
NOT_SEEN_PART = ("administration window cannot be seen from here (no "
                 "interactive desktop (window station not interactive))")
HELPER = "Agent Helper"


def run_from_service(prefix, program):
    """Starts program (a Windows path) from the runner service; its exit
    status once it has ended."""
    record = prefix.record_path("runner")
    binary = " ".join([prefix.standin("test_service"), "--run", program,
                       "--record", record])
    prefix.fixture(["svc-create", RUNNER, binary], ["svc-start", RUNNER])
    _, outcome = prefix.wait_for_record(record, "run-ended",
                                        timeout=RUNNER_BOUND_S + 30)
    return outcome


def copy_into(prefix, source, windows_path):
    os.makedirs(os.path.dirname(prefix.unix(windows_path)), exist_ok=True)
    shutil.copy(source, prefix.unix(windows_path))


class ProgramsFromServiceTest(unittest.TestCase):

    def test_admin_program_running_there_is_named_and_not_complete(self):
        with harness.Prefix("programs-admin-running") as prefix:
            agent.install_registry(prefix, install_path=INSTALL_DIR)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            # The administration program, started on the user's desktop
            # from the install directory.
            copy_into(prefix, prefix.unix(prefix.standin("admin_window")),
                      ADMIN_IMAGE)
            record = prefix.record_path("admin")
            prefix.spawn([ADMIN_IMAGE, "--record", record])
            prefix.wait_for_record(record, "ready")
            self.assertEqual(run_from_service(prefix, "C:\\" +
                                              harness.PROGRAM),
                             "run-ended exit 1")
            lines = report_lines(prefix)
            self.assertIn(WINDOW + "not found here; " + NOT_SEEN +
                          "; nothing asked", lines)
            at = [i for i, line in enumerate(lines)
                  if line.startswith(PROGRAMS)]
            self.assertEqual(len(at), 1, lines)
            self.assertRegex(lines[at[0]], r"^" + re.escape(PROGRAMS) +
                             r"1 \(of \d+ processes looked at\)")
            named = re.escape('"%s"' % ADMIN_IMAGE) + \
                r" \(process \d+, session \d+\)"
            self.assertRegex(lines[at[0] + 1], r"(?i)^  " + named + "$")
            # Before the outside uninstaller starts.
            self.assertTrue(lines[at[0] + 2].startswith("Outside uninstaller:"),
                            lines)
            self.assertIn(NOT_SEEN_PART, lines[-2])
            self.assertRegex(lines[-2], r"(?i), programs running from the "
                             r"install directory 1 \(" + named + r"\)$")
            self.assertEqual(lines[-1], "Result: incomplete: registry install "
                             "path (kept for the next run), programs running "
                             "from the install directory")
            # The window was never asked: it is still there.
            self.assertEqual([text for _, text in prefix.records(record)],
                             ["ready"])
            print("\nadmin program running from the install directory, run "
                  "from a service:\n" + "\n".join(lines[at[0]:at[0] + 2] +
                                                  lines[-2:]))

    def test_nothing_running_there_is_complete_and_says_it_could_not_look(
            self):
        with harness.Prefix("programs-none-running") as prefix:
            agent.install_registry(prefix, install_path=INSTALL_DIR)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            # The administrator starts the program from the install
            # directory itself: its own process does not count.
            program = INSTALL_DIR + "\\" + harness.PROGRAM
            copy_into(prefix, prefix.unix("C:\\" + harness.PROGRAM), program)
            copy_into(prefix, prefix.unix("C:\\" + harness.SETUP_LIBRARY),
                      INSTALL_DIR + "\\" + harness.SETUP_LIBRARY)
            self.assertEqual(run_from_service(prefix, program),
                             "run-ended exit 1")
            lines = report_lines(prefix)
            self.assertIn(WINDOW + "not found here; " + NOT_SEEN +
                          "; nothing asked", lines)
            self.assertTrue(any(re.match(
                re.escape(PROGRAMS) + r"none \(\d+ processes looked at\)$",
                line) for line in lines), lines)
            self.assertIn(NOT_SEEN_PART, lines[-2])
            self.assertTrue(lines[-2].endswith(
                ", programs running from the install directory none"),
                lines[-2])
            self.assertEqual(lines[-1], "Result: complete")
            for line in lines:
                self.assertNotIn("none open", line)
                self.assertNotIn("window closed", line)
            print("\nnothing running from the install directory, run from a "
                  "service:\n" + "\n".join(lines[-2:]))


class DependentServiceTest(unittest.TestCase):

    # Wine 8 lists no dependent service (EnumDependentServicesW succeeds
    # with none), and stops a service whatever depends on it, so neither
    # the line naming them nor a refusal (1051) can be seen here: the fake
    # machine shows both. What Wine shows: the dependent is left as it was,
    # neither stopped nor deleted, and the agent's service goes.
    def test_a_dependent_service_is_left_alone(self):
        with harness.Prefix("programs-dependent-service") as prefix:
            agent.install_registry(prefix)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            record = prefix.record_path("helper")
            binary = " ".join([prefix.standin("test_service"), "--record",
                               record])
            prefix.fixture(
                ["svc-create-dep", HELPER, binary, agent.SERVICE_NAME],
                ["svc-start", HELPER])
            run = prefix.run_program()
            self.assertEqual(run.status, 1, run.stderr)
            lines = report_lines(prefix)
            self.assertIn(SERVICE + "deleted; no message box", lines)
            dependents = [line for line in lines
                          if line.startswith(SERVICE + "services that "
                                             "depend on it")]
            for line in dependents:  # none under Wine 8
                self.assertIn('"%s" (running)' % HELPER, line)
            self.assertEqual(prefix.fixture(["svc-state", HELPER]),
                             ["RUNNING"])
            self.assertNotIn("stop-requested",
                             [text for _, text in prefix.records(record)])
            self.assertEqual(agent.service_state(prefix), "MISSING")


if __name__ == "__main__":
    harness.main()
