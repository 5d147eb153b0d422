"""The icons a Wine program's window shows on the X desktop (its taskbar
button, its window switcher entry): Wine's X driver hands the icons a
window was given (WM_SETICON) to X as the window's _NET_WM_ICON, and falls
back to its own logo when it was given none. Wine 8 cannot send WM_GETICON
to another process, so this is how a test sees a window's icons."""

import re
import subprocess

# A child of the root window as "xwininfo -root -children" lists it, e.g.
#   0xc00001 (has no name): ("uninstallagent.exe" "uninstallagent.exe")
#   330x86+347+341  +347+341
X_WINDOW = re.compile(r'^\s+(0x[0-9a-f]+) .*: \("([^"]*)" "[^"]*"\)\s+'
                      r'(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)$')


def x_window(display, program, rect):
    """The X window of program's top-level window at the screen rectangle
    rect (left, top, right, bottom); None if there is none."""
    listing = subprocess.run(
        ["xwininfo", "-root", "-children", "-display", display],
        capture_output=True, text=True, check=True).stdout
    left, top, right, bottom = rect
    for line in listing.splitlines():
        found = X_WINDOW.match(line)
        if not found:
            continue
        window, name, width, height, x, y = found.groups()
        if name.lower() == program.lower() and (
                int(x), int(y), int(x) + int(width),
                int(y) + int(height)) == (left, top, right, bottom):
            return window
    return None


def icons(display, window):
    """{(width, height): [0xAARRGGBB, ...] in rows from the top} of the X
    window's _NET_WM_ICON; empty when it has none."""
    shown = subprocess.run(
        ["xprop", "-display", display, "-id", window, "-notype",
         "-f", "_NET_WM_ICON", "32c", "=$0+", "_NET_WM_ICON"],
        capture_output=True, text=True, check=True).stdout
    if "=" not in shown:
        return {}
    values = [int(value) for value in shown.split("=", 1)[1].split(",")]
    images, at = {}, 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        images[(width, height)] = values[at + 2:at + 2 + width * height]
        at += 2 + width * height
    return images
