"""Private X displays for Wine: an Xvfb server on a free display.

As a command it starts one that outlives the command, for a shell script:

    python3 -m winekit.display start [--work-area X,Y,W,H]

prints the display's name and the server's process id, e.g. ":3 12345".
"""

import argparse
import os
import subprocess


class Display:
    """A private Xvfb server on a free display. It keeps the root window's
    properties when its last client disconnects (-noreset), so a work area
    set on it stays. A detached one runs in a session of its own and is not
    ended with its Display object."""

    def __init__(self, detached=False):
        self._detached = detached

    def __enter__(self):
        read_end, write_end = os.pipe()
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=self._detached)
        self.pid = self._server.pid
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self._server.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        return self

    def dock_panels(self, work_area):
        """Sets the work area (x, y, width, height) as docked panels do, on
        the root window's _NET_WORKAREA, where Wine reads it when a prefix
        starts."""
        subprocess.run(["xprop", "-display", self.name, "-root", "-format",
                        "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                        ",".join(str(n) for n in work_area)], check=True)

    def __exit__(self, *exc):
        self._server.terminate()
        self._server.wait(timeout=10)


def start_detached(work_area=None):
    """An Xvfb server that outlives this process; returns (name, pid)."""
    display = Display(detached=True).__enter__()
    if work_area:
        display.dock_panels(work_area)
    return display.name, display.pid


if __name__ == "__main__":
    arguments = argparse.ArgumentParser()
    arguments.add_argument("command", choices=["start"])
    arguments.add_argument("--work-area", help="x,y,width,height")
    parsed = arguments.parse_args()
    area = ([int(n) for n in parsed.work_area.split(",")]
            if parsed.work_area else None)
    print("%s %d" % start_detached(area))
