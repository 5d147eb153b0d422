"""The progress dialog as a person sees it while a slow service stops: its
texts, its place on the screen, and a screenshot."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agent  # noqa: E402
import harness  # noqa: E402
import probe_output  # noqa: E402
import screen  # noqa: E402
import wine_base  # noqa: E402

HEADING = "Setup is removing services:"
WAIT_MS = "20000"
WS_CAPTION = 0x00C00000
CENTRE_TOLERANCE_PX = 2
SHOT_DELAY_MS = 1000


def is_dark(rgb):
    return max(rgb) < 96


class ProgressDialogTest(unittest.TestCase):

    def watch_dialog(self, name):
        """Runs the program against the slow service; returns the dialog
        as the probe read it and a screenshot taken a second into the
        stop (long past any first painting)."""
        with harness.Prefix(name) as prefix:
            agent.install_registry(prefix)
            agent.install_service(prefix, agent.SLOW_STOP)
            _, program = prefix.start_program()
            status, dialog = prefix.probe("dialog", harness.PROGRAM, WAIT_MS)
            self.assertEqual(status, 0, "no progress dialog appeared")
            requested, _ = prefix.wait_for_record(
                prefix.record_path("service"), "stop-requested")
            time.sleep(max(requested + SHOT_DELAY_MS - harness.now_ms(), 0)
                       / 1000)
            shot_ms = harness.now_ms()
            shot = screen.capture(prefix.display, os.path.join(
                wine_base.build_dir(), "screenshots", name + ".png"))
            self.assertEqual(program.wait(timeout=30), 1)
            stopped = agent.service_events(prefix)["stopped"]
            print("\n%s: screenshot %d ms after the stop request, %d ms "
                  "before the service stopped" %
                  (name, shot_ms - requested, stopped - shot_ms))
            self.assertLess(shot_ms, stopped)
            return dialog, shot

    def test_dialog_shows_service_being_removed(self):
        dialog, _ = self.watch_dialog("progress-dialog")
        self.check_texts(dialog)
        self.check_place(dialog)

    def test_dialog_texts_painted_during_the_stop(self):
        dialog, shot = self.watch_dialog("progress-dialog-painted")
        self.check_painted(dialog, shot)

    def check_texts(self, dialog):
        self.assertEqual(dialog["label"], agent.SERVICE_NAME)
        self.assertIn(HEADING, [c["text"] for c in dialog["children"]
                                if c["class"] == "Static"])
        self.assertNotEqual(int(dialog["style"], 16) & WS_CAPTION,
                            WS_CAPTION, "the dialog has a title bar")

    def check_place(self, dialog):
        left, top, right, bottom = probe_output.rect(dialog["rect"])
        area_left, area_top, area_right, area_bottom = probe_output.rect(
            dialog["workarea"])
        self.assertAlmostEqual(left + right, area_left + area_right,
                               delta=2 * CENTRE_TOLERANCE_PX)
        self.assertAlmostEqual(top + bottom, area_top + area_bottom,
                               delta=2 * CENTRE_TOLERANCE_PX)

    def check_painted(self, dialog, shot):
        """The dialog's face and both texts are on the screen."""
        face = tuple(int(n) for n in dialog["face"].split())
        whole = probe_output.rect(dialog["rect"])
        self.assertGreater(shot.count(whole, lambda rgb: rgb == face),
                           screen.area(whole) // 2)
        for child in dialog["children"]:
            if child["text"] in (HEADING, agent.SERVICE_NAME):
                self.assertGreater(shot.count(child["rect"], is_dark), 20,
                                   "no text drawn: " + child["text"])


if __name__ == "__main__":
    harness.main()
