"""The message box of a failed service deletion, read live from the screen
and dismissed as a person would, with the test build whose deletion always
fails; and the same refusal in a run started from a service, where no one
can see a box: none is shown, and the run goes on to its end."""

import os
import unittest

from winekit import agent, harness, screen, tree, wine_base
from winekit.run_report import report_lines


FAILING_BUILD = "UninstallAgentDeleteFails.exe"
CAPTION = "UninstallAgent"
TEXT = "Failed to delete service "
WAIT_MS = "20000"
SS_TYPEMASK, SS_ICON = 0x1F, 0x03
SHOT = "delete-failed-message.png"
SERVICE = 'Service "%s": ' % agent.SERVICE_NAME
# A deployment tool's service, which starts the program in the services'
# window station and waits for it for at most 60 s (the test service's
# bound); a whole run takes a few seconds.
RUNNER = "Deployment Runner"
RUNNER_BOUND_S = 60
# Wine's window station for services and what they start: no WSF_VISIBLE.
SERVICES_STATION = "__wineservice_winstation"


def is_yellow(rgb):
    r, g, b = rgb
    return r > 200 and g > 160 and b < 100


def is_red_or_blue(rgb):
    r, g, b = rgb
    return (r > 160 and g < 80 and b < 80) or (b > 160 and r < 80)


class DeleteFailureMessageTest(unittest.TestCase):

    def test_message_box_shown_and_dismissed(self):
        with harness.Prefix("delete-fails", program=FAILING_BUILD) as prefix:
            agent.install_registry(prefix)
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            started, program = prefix.start_program()
            status, box = prefix.probe("msgbox", CAPTION, WAIT_MS)
            self.assertEqual(status, 0, "no message box appeared")
            shot = screen.capture(prefix.display, os.path.join(
                wine_base.build_dir(), "screenshots", SHOT))
            self.check_box(box, shot)
            self.assertIsNone(program.poll(), "ended before the box closed")
            status, dismissed = prefix.probe("dismiss", CAPTION, WAIT_MS)
            self.assertEqual(dismissed.get("dismissed"), "1")
            self.assertEqual(program.wait(timeout=30), 1)
            print("\ndelete fails: box read and dismissed, program ended "
                  "%d ms after its start" % (harness.now_ms() - started))

    def test_no_message_box_where_no_one_can_answer_it(self):
        with harness.Prefix("delete-fails-unattended",
                            program=FAILING_BUILD) as prefix:
            agent.install_registry(prefix)
            tree.lay_out(prefix.unix(agent.INSTALL_DIR), ["DeIsL1.isu"])
            agent.install_service(prefix, agent.STOPS_AT_ONCE)
            record = prefix.record_path("runner")
            binary = " ".join([prefix.standin("test_service"), "--run",
                               "C:\\" + harness.PROGRAM, "--record", record])
            started = harness.now_ms()
            prefix.fixture(["svc-create", RUNNER, binary],
                           ["svc-start", RUNNER])
            ended, outcome = prefix.wait_for_record(
                record, "run-ended", timeout=RUNNER_BOUND_S + 30)
            stations = [text for _, text in prefix.records(record)
                        if text.startswith("run-station ")]
            self.assertEqual(stations, ["run-station " + SERVICES_STATION +
                                        " flags 0"])
            self.assertEqual(outcome, "run-ended exit 1",
                             "the run did not end by itself")
            lines = report_lines(prefix)
            refusal = [line for line in lines
                       if line.startswith(SERVICE + "deletion refused")]
            self.assertEqual(len(refusal), 1, lines)
            self.assertRegex(refusal[0], r"\(error 5: .+\); no message box: "
                             r"no interactive desktop \(window station not "
                             r"interactive\)$")
            # The rest of the run is done.
            self.assertEqual(agent.dump_maker_key(prefix), ["MISSING"])
            prefix.wait_for_record(prefix.uninst_record, "launched")
            self.assertEqual(agent.service_state(prefix), "STOPPED")
            self.assertTrue(lines[-2].startswith(
                "Remains: service yes (stopped), registry tree no, product "
                "entry no, "), lines[-2])
            self.assertEqual(lines[-1], "Result: incomplete: service")
            print("\ndelete fails, started from a service: no box, program "
                  "ended %d ms after the service's start" % (ended - started))

    def check_box(self, box, shot):
        self.assertEqual(box["caption"], CAPTION)
        self.assertEqual(box["text"], TEXT)
        self.assertEqual(box["image"], harness.PROGRAM)
        self.assertEqual(box["owner-class"], "#32770")
        self.assertEqual(box["owner-has-label"], "1")
        self.assertEqual(box["owner-image"], harness.PROGRAM)
        buttons = [c for c in box["children"] if c["class"] == "Button"]
        self.assertEqual([(b["id"], b["text"]) for b in buttons],
                         [("1", "OK")])
        icons = [c for c in box["children"] if c["class"] == "Static" and
                 int(c["style"], 16) & SS_TYPEMASK == SS_ICON]
        self.assertEqual(len(icons), 1)
        # The exclamation icon is Wine's yellow warning sign; the error,
        # information and question icons are red or blue.
        icon = icons[0]["rect"]
        self.assertGreater(shot.count(icon, is_yellow),
                           screen.area(icon) // 8)
        self.assertLess(shot.count(icon, is_red_or_blue),
                        screen.area(icon) // 20)


if __name__ == "__main__":
    harness.main()
