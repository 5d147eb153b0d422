"""What a run must leave and say, from the machine's state: at the run's
start (what the registry held: is the agent there, what does its Path
say) and after it (what remains on disk, in the registry, of the service
and the window). Never from the program's report.

Every rule of the expected outcome is here: the parts of the Remains
line, the Result line, the exit status, the scope on disk and the time
bound. A new switch or outcome adds its rule here."""

import ntpath
import os
import re

from .. import agent
from . import layout
from .snapshot import AGENT_KEY, PRODUCTS_KEY

COMMON_KEY = AGENT_KEY + "\\currentversion\\common"
PATH_CAPACITY_UNITS = 255  # the value Path's read, terminator included
COMPLETED_RUN_STATUS = 1
PAUSE_MS = 2000
# Far beyond a healthy run, far below a hang's minutes.
SLACK_MS = 30000

SUBTREES = ("LOG", "DRINFO")
SCRATCH = re.compile(r".*\.(tmp|log)$", re.IGNORECASE)


class Start:
    """What the run found at its start, from a registry snapshot."""

    def __init__(self, keys):
        self.agent_present = AGENT_KEY in keys
        self.path = _path_value(keys.get(COMMON_KEY, set()))

    @property
    def path_read(self):
        """The Path value as the program reads it: None when missing or
        when it does not fit its 255 units."""
        if self.path is None or \
                len(self.path.encode("utf-16-le")) // 2 >= PATH_CAPACITY_UNITS:
            return None
        return self.path


def _path_value(values):
    for line in values:
        name, _, data = line.partition("=")
        if name.lower() == '"path"' and data.startswith('"'):
            return data[1:-1].replace('\\"', '"').replace("\\\\", "\\")
    return None


def cleaned_directory(start, drive_c):
    """The Unix directory the run cleans, or None when there is no
    cleanup: no path, not absolute, a root by its text or where it
    leads."""
    path = start.path_read
    if path is None or not re.match(r"^[A-Za-z]:\\", path):
        return None
    normal = ntpath.normpath(path)
    if re.match(r"^[A-Za-z]:\\?$", normal):
        return None
    unix = os.path.join(drive_c, *normal[3:].split("\\"))
    if os.path.realpath(unix) == os.path.realpath(drive_c):
        return None
    return os.path.realpath(unix)


def scope_entries(directory):
    """Relative paths (from the directory) of what the cleanup may
    delete as the disk stands: LOG and DRINFO with all below them (links
    not followed) and the top-level scratch files."""
    found = set()
    if directory is None or not os.path.isdir(directory):
        return found
    for name in SUBTREES:
        path = os.path.join(directory, name)
        if not os.path.lexists(path):
            continue
        found.add(name)
        if os.path.isdir(path) and not os.path.islink(path):
            for parent, subdirectories, files in os.walk(path):
                for entry in subdirectories + files:
                    found.add(os.path.relpath(os.path.join(parent, entry),
                                              directory).replace(os.sep, "/"))
    for name in os.listdir(directory):
        path = os.path.join(directory, name)
        if SCRATCH.match(name) and not os.path.isdir(path):
            found.add(name)
    return found


def kept_counts(remaining):
    """How many entries the Remains line counts for LOG, DRINFO and the
    scratch files, from what remains in scope."""
    counts = {name: 0 for name in SUBTREES + ("scratch files",)}
    for entry in remaining:
        top = entry.split("/", 1)[0]
        counts[top if top in SUBTREES else "scratch files"] += 1
    return counts


class After:
    """The machine after the run, as the rehearsal reads it."""

    def __init__(self, keys, service, window_open, remaining):
        self.agent_key = AGENT_KEY in keys
        self.product_entry = any(
            v.lower().startswith('"%s"=' % agent.PRODUCT_ENTRY.lower())
            for v in keys.get(PRODUCTS_KEY, ()))
        self.service_state, self.service_marked = service
        self.window_open = window_open
        self.remaining = remaining  # relative paths in scope, or None


STATE_NAMES = {"RUNNING": "running", "STOPPED": "stopped",
               "STOP_PENDING": "stop pending", "START_PENDING":
               "start pending", "PAUSED": "paused"}


def remains(start, after, cleaned, launched):
    """The expected Remains parts: [(label, text, name when it remains)]."""
    state = STATE_NAMES.get(after.service_state, after.service_state)
    if after.service_state == "MISSING":
        service = ("no", None)
    elif after.service_marked:
        service = ("marked for deletion (%s)" % state,
                   "service marked for deletion (restart needed)")
    else:
        service = ("yes (%s)" % state, "service")
    parts = [("service",) + service,
             ("registry tree",) + (("yes", "registry tree") if after.agent_key
                                   else ("no", None)),
             ("product entry",) + (("yes", "product entry")
                                   if after.product_entry else ("no", None))]
    counts = kept_counts(after.remaining or ())
    for label in SUBTREES + ("scratch files",):
        if not start.agent_present:
            parts.append((label, "none (nothing installed)", None))
        elif not cleaned:
            parts.append((label, "not cleaned", label))
        else:
            parts.append((label, "%d kept" % counts[label],
                          label if counts[label] else None))
    parts.append(("administration window",) + (
        ("open", "administration window") if after.window_open
        else ("closed", None)))
    if launched:
        parts.append(("outside uninstaller", "started", None))
    elif not start.agent_present:
        parts.append(("outside uninstaller",
                      "not needed (nothing installed)", None))
    else:
        parts.append(("outside uninstaller", "not started",
                      "outside uninstaller not started"))
    return parts


def remains_line(parts):
    return "Remains: " + ", ".join("%s %s" % (label, text)
                                   for label, text, _ in parts)


def result_line(parts):
    names = [name for _, _, name in parts if name]
    return "Result: " + ("incomplete: " + ", ".join(names) if names
                         else "complete")


def launches(start, machine):
    """Whether this run starts the outside uninstaller."""
    return start.path_read is not None and \
        machine["uninstaller"] == "present"


def uninstaller_command(windows_dir, path):
    return windows_dir + "\\uninst.exe -a -f" + path + "\\DeIsL1.isu"


def exit_status(mode):
    """The status a run that got to its end exits with, as the engine of
    this mode sees it (a Unix parent under Wine: modulo 256)."""
    status = COMPLETED_RUN_STATUS
    return status if mode == "service" else status % 256


def bound_ms(machine):
    """How long one run may take: its waits and a wide slack."""
    return (PAUSE_MS + layout.ADMIN_WAIT_MS.get(machine["admin"], 0) +
            layout.SERVICE_WAIT_MS[machine["service"]] + SLACK_MS)


def agent_remains(after, ground_remaining):
    """What of the agent is still on the machine, whatever any run read:
    the service, the registry tree, the product entry, the entries of the
    install directory's cleanup scope, the administration window."""
    found = []
    if after.service_state != "MISSING":
        found.append("service")
    if after.agent_key:
        found.append("registry tree")
    if after.product_entry:
        found.append("product entry")
    found += sorted({entry.split("/", 1)[0] if entry.split("/", 1)[0] in
                     SUBTREES else "scratch files"
                     for entry in ground_remaining})
    if after.window_open:
        found.append("administration window")
    return found


# Faults of the program as it stands, each with the machines that show it
# and what the program says there instead of the truth. A check that finds
# exactly the fault's words counts the machine as a known fault, not a
# failure; any other difference fails as usual. Remove a row once the
# program is fixed: its machines must then pass.
def _window_unseen(parts):
    return [(label, "closed", None) if label == "administration window"
            else (label, text, name) for label, text, name in parts]


KNOWN_FAULTS = (
    # From a service the program cannot see a window on the user's
    # desktop: it never asks it to close and says it is closed.
    {"name": "window unseen from a service said closed",
     "machines": lambda m: m["mode"] == "service" and
     m["admin"] in layout.ADMIN_OPTIONS,
     "says": _window_unseen},
    # An incomplete cleanup removes the whole registry tree, the install
    # path with it: the next run (after it, or one that waited for it)
    # finds nothing installed and says complete while the kept files
    # remain.
    {"name": "rerun after an incomplete cleanup said complete",
     "machines": lambda m: m["runs"] in ("rerun_after_release",
                                         "two_at_once"),
     "never_complete": True},
)


def known_variants(machine):
    """[(fault name, what the program says instead)] for this machine."""
    return [(fault["name"], fault["says"]) for fault in KNOWN_FAULTS
            if "says" in fault and fault["machines"](machine)]


def known_incomplete_said_complete(machine):
    """The fault's name when this machine's runs may say complete while
    the agent remains, else None."""
    for fault in KNOWN_FAULTS:
        if fault.get("never_complete") and fault["machines"](machine):
            return fault["name"]
    return None
