"""The progress dialog as a person sees it while a slow service stops: its
texts, its place on the screen, its icon, and a screenshot."""

import os
import time
import unittest

from winekit import agent, harness, pe_resources, probe_output, screen, \
    window_icons, wine_base


HEADING = "Setup is removing services:"
WAIT_MS = "20000"
WS_CAPTION = 0x00C00000
CENTRE_TOLERANCE_PX = 2
SHOT_DELAY_MS = 1000
PROGRAM_ICON = 128  # IDR_MAINFRAME


def is_dark(rgb):
    return max(rgb) < 96


class ProgressDialogTest(unittest.TestCase):

    def watch_dialog(self, name, work_area=None):
        """Runs the program against the slow service; returns the dialog
        as the probe read it, with the icons of its X window under
        "icons", and a screenshot taken a second into the stop (long past
        any first painting). work_area: (x, y, width, height) left by
        panels docked around it."""
        with harness.Prefix(name, work_area=work_area) as prefix:
            agent.install_registry(prefix)
            agent.install_service(prefix, agent.SLOW_STOP)
            _, program = prefix.start_program()
            status, dialog = prefix.probe("dialog", harness.PROGRAM, WAIT_MS)
            self.assertEqual(status, 0, "no progress dialog appeared")
            window = window_icons.x_window(prefix.display, harness.PROGRAM,
                                           probe_output.rect(dialog["rect"]))
            self.assertIsNotNone(window, "no X window at the dialog's place")
            dialog["icons"] = window_icons.icons(prefix.display, window)
            requested, _ = prefix.wait_for_record(
                prefix.record_path("service"), "stop-requested")
            time.sleep(max(requested + SHOT_DELAY_MS - harness.now_ms(), 0)
                       / 1000)
            xwd = screen.grab(prefix.display)
            grabbed_ms = harness.now_ms()  # the screen was read by now
            shot = screen.save(xwd, os.path.join(
                wine_base.build_dir(), "screenshots", name + ".png"))
            self.assertEqual(program.wait(timeout=30), 1)
            # The service's own record of its stop, which it makes only
            # after staying stop-pending for the time its arguments give.
            stopped = agent.service_events(prefix)["stopped"]
            print("\n%s: screen read %d ms after the stop request, %d ms "
                  "before the service recorded its stop" %
                  (name, grabbed_ms - requested, stopped - grabbed_ms))
            self.assertLess(grabbed_ms, stopped,
                            "the screen was read after the service stopped")
            return dialog, shot

    def test_dialog_shows_service_being_removed(self):
        dialog, _ = self.watch_dialog("progress-dialog")
        self.check_texts(dialog)
        self.check_place(dialog)

    def test_dialog_texts_painted_during_the_stop(self):
        dialog, shot = self.watch_dialog("progress-dialog-painted")
        self.check_painted(dialog, shot)

    def test_dialog_carries_the_program_icon(self):
        """The dialog's window has the program's own icon, which its
        taskbar button and the window switcher show: without one Wine
        hands X its own logo."""
        dialog, _ = self.watch_dialog("progress-dialog-icon")
        own = pe_resources.Image(os.path.join(
            wine_base.build_dir(), harness.PROGRAM)).icon_images(PROGRAM_ICON)
        shown = dialog["icons"]
        print("\nprogress dialog icon: images %s shown, the program's are %s"
              % (sorted(shown), sorted(own)))
        self.assertTrue(shown, "the dialog's window has no icon")
        for size, pixels in shown.items():
            self.assertIn(size, own, "a %dx%d icon the program lacks" % size)
            differing = sum(1 for a, b in zip(pixels, own[size]) if a != b)
            self.assertTrue(pixels == own[size],
                            "the %dx%d icon is not the program's: %d pixels "
                            "differ" % (size + (differing,)))

    def test_dialog_centred_below_a_panel_at_the_top(self):
        self.check_centred_in_docked_work_area(
            "progress-dialog-panel-top", (0, 60, 1024, 708))

    def test_dialog_centred_beside_a_panel_at_the_left(self):
        self.check_centred_in_docked_work_area(
            "progress-dialog-panel-left", (100, 0, 924, 768))

    def check_centred_in_docked_work_area(self, name, work_area):
        """The dialog manager puts the template at the work area's corner;
        the dialog still shows centred in the work area."""
        dialog, _ = self.watch_dialog(name, work_area)
        x, y, width, height = work_area
        self.assertEqual(probe_output.rect(dialog["workarea"]),
                         (x, y, x + width, y + height),
                         "the panels were not docked")
        self.check_place(dialog)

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
