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
from .snapshot import SERVICE_KEY, VIEW_KEYS

COMMON_SUBKEY = "\\currentversion\\common"
# The keys the install path keeps for the next run, below the agent's key.
PATH_KEYS = ("", "\\currentversion", COMMON_SUBKEY)
PATH_CAPACITY_UNITS = 255  # the value Path's read, terminator included
PAUSE_MS = 2000
# Far beyond a healthy run, far below a hang's minutes.
SLACK_MS = 30000
# The view labels the lines carry: none for the program's own.
VIEW_LABELS = {"32": "", "64": " (64-bit view)"}
# The environment a 32-bit program on 64-bit Windows expands a
# REG_EXPAND_SZ path in.
ENVIRONMENT_32 = {"programfiles": r"C:\Program Files (x86)",
                  "systemdrive": "C:", "systemroot": r"C:\windows",
                  "programdata": r"C:\ProgramData"}
# The system's own folders on this Wine prefix, as a path names them:
# {lower-case path: the name the skipped line gives it}.
SYSTEM_FOLDERS = {
    r"c:\windows": "the Windows directory",
    r"c:\windows\system32": "the system directory",
    r"c:\windows\syswow64": "the 32-bit system directory",
    r"c:\program files": "Program Files",
    r"c:\program files (x86)": "Program Files (x86)",
    r"c:\programdata": "the program-data folder",
    r"c:\users": "the profiles folder",
    r"c:\users\public": "the public profile folder",
}

SUBTREES = ("LOG", "DRINFO")
SCRATCH = re.compile(r".*\.(tmp|log)$", re.IGNORECASE)

# The exit statuses: a completed run's by default; the engines' codes
# with /StandardExitCodes; a run another held past the bound in both.
COMPLETED_RUN_STATUS = 1
STANDARD_STATUS = {"complete": 0, "nothing installed": 0,
                   "restart needed": 3010, "incomplete": 1603}
HELD_OFF_STATUS = 1618
# The Application event log entry per outcome: (id, type).
EVENTS = {"complete": (7100, "information"),
          "nothing installed": (7101, "information"),
          "restart needed": (7102, "warning"),
          "incomplete": (7103, "error"), "held off": (7104, "error")}


def _expand(text):
    return re.sub(r"%([^%]+)%", lambda m: ENVIRONMENT_32.get(
        m.group(1).lower(), m.group(0)), text)


def _reg_text(data):
    """The text of an exported value's data: "..." or hex(2):.. (a
    REG_EXPAND_SZ, UTF-16); (text, expandable) or None."""
    if data.startswith('"'):
        return data[1:-1].replace('\\"', '"').replace("\\\\", "\\"), False
    if data.startswith("hex(2):"):
        raw = bytes(int(b, 16) for b in data[7:].split(",") if b.strip())
        return raw.decode("utf-16-le").rstrip("\0"), True
    return None


class Start:
    """What the run found at its start, from a registry snapshot: the
    views that hold the agent's tree, whether its service was there, and
    the install path from the first view that holds one."""

    def __init__(self, keys):
        self.views = [view for view, (key, _) in VIEW_KEYS.items()
                      if key in keys]
        self.service_present = SERVICE_KEY in keys
        self.agent_present = bool(self.views) or self.service_present
        self.path = self.stored = self.view = None
        self.expandable = False
        for view in self.views:
            found = _path_value(keys.get(VIEW_KEYS[view][0] + COMMON_SUBKEY,
                                         set()))
            if found is not None and _fits(found[0]):
                self.stored, self.expandable = found
                self.path = _expand(self.stored) if self.expandable else \
                    self.stored
                self.view = view
                break

    @property
    def path_read(self):
        """The install path as the program reads it (expanded): None when
        missing or when it does not fit its 255 units."""
        return self.path


def _fits(text):
    return len(text.encode("utf-16-le")) // 2 < PATH_CAPACITY_UNITS


def _path_value(values):
    for line in values:
        name, _, data = line.partition("=")
        if name.lower() == '"path"':
            return _reg_text(data)
    return None


def system_folder(path):
    """The name of the system folder the path is, by its text, or None."""
    if path is None:
        return None
    return SYSTEM_FOLDERS.get(ntpath.normpath(path).rstrip("\\").lower())


def cleaned_directory(start, drive_c):
    """The Unix directory the run cleans, or None when there is no
    cleanup: no path, not absolute, a root by its text or where it
    leads, a system folder by its text or where it leads."""
    path = start.path_read
    if path is None or not re.match(r"^[A-Za-z]:\\", path):
        return None
    normal = ntpath.normpath(path)
    if re.match(r"^[A-Za-z]:\\?$", normal) or system_folder(normal):
        return None
    unix = os.path.join(drive_c, *normal[3:].split("\\"))
    real = os.path.realpath(unix)
    if real == os.path.realpath(drive_c):
        return None
    relative = os.path.relpath(real, os.path.realpath(drive_c))
    if system_folder("C:\\" + relative.replace(os.sep, "\\")):
        return None
    return real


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

    def __init__(self, keys, service, window_open, remaining, programs=()):
        self.keys = keys
        self.agent_views = [view for view, (key, _) in VIEW_KEYS.items()
                            if key in keys]
        self.entry_views = [view for view, (_, products) in VIEW_KEYS.items()
                            if any(v.lower().startswith(
                                '"%s"=' % agent.PRODUCT_ENTRY.lower())
                                for v in keys.get(products, ()))]
        self.service_state, self.service_marked = service
        self.window_open = window_open
        self.remaining = remaining  # relative paths in scope, or None
        # The images (Windows paths) of the programs still running from
        # the install directory, as the rehearsal started them.
        self.programs = list(programs)

    def only_path_kept(self, view):
        """Whether the view's agent tree holds the install path and the
        keys above it, and nothing else."""
        top = VIEW_KEYS[view][0]
        tree = {key[len(top):] for key in self.keys
                if key == top or key.startswith(top + "\\")}
        common = self.keys.get(top + COMMON_SUBKEY, set())
        return tree == set(PATH_KEYS) and \
            [v.split("=", 1)[0].lower() for v in common] == ['"path"'] and \
            all(not self.keys[top + k] for k in PATH_KEYS[:2])


STATE_NAMES = {"RUNNING": "running", "STOPPED": "stopped",
               "STOP_PENDING": "stop pending", "START_PENDING":
               "start pending", "PAUSED": "paused"}
# Where the program runs without an interactive desktop: a service's
# window station (Wine gives services their own, not session 0).
NOT_SEEN = "cannot be seen from here (no interactive desktop (%s))"
NOT_SEEN_REASONS = ("window station not interactive", "session 0")
PROGRAMS_LABEL = "programs running from the install directory"


class Part:
    """One part of the Remains line: its text and, when it remains, its
    name in the Result line, and whether it goes at the restart."""

    def __init__(self, label, text, name=None, at_restart=False):
        self.label, self.text, self.name = label, text, name
        self.at_restart = at_restart


def path_kept(start, cleaned, counts):
    """Whether the run keeps the install path for the next: it read one,
    its cleanup ran and kept anything in LOG, DRINFO or the scratch
    files."""
    return start.path_read is not None and cleaned is not None and \
        any(counts.values())


def _in_each_view(views, text, name):
    """A part read in each view: "no", or what each view that holds it
    holds, any view but the program's own named."""
    if not views:
        return "no", None
    return (" and ".join(text(v) + VIEW_LABELS[v] for v in views),
            ", ".join(name(v) + VIEW_LABELS[v] for v in views))


def remains(start, after, cleaned, launched, mode="desktop"):
    """The expected Remains parts, in order."""
    state = STATE_NAMES.get(after.service_state, after.service_state)
    if after.service_state == "MISSING":
        parts = [Part("service", "no")]
    elif after.service_marked:
        parts = [Part("service", "marked for deletion (%s)" % state,
                      "service marked for deletion", at_restart=True)]
    else:
        parts = [Part("service", "yes (%s)" % state, "service")]
    counts = kept_counts(after.remaining or ())
    kept = path_kept(start, cleaned, counts)

    def tree(view):
        return kept and view == start.view and after.only_path_kept(view)
    parts.append(Part("registry tree", *_in_each_view(
        after.agent_views,
        lambda v: "install path kept for the next run" if tree(v) else "yes",
        lambda v: "registry install path (kept for the next run)" if tree(v)
        else "registry tree")))
    parts.append(Part("product entry", *_in_each_view(
        after.entry_views, lambda v: "yes", lambda v: "product entry")))
    for label in SUBTREES + ("scratch files",):
        if not start.agent_present:
            parts.append(Part(label, "none (nothing installed)"))
        elif not cleaned:
            parts.append(Part(label, "not cleaned", label))
        else:
            parts.append(Part(label, "%d kept" % counts[label],
                              label if counts[label] else None))
    if after.window_open and mode == "desktop":
        parts.append(Part("administration window", "open",
                          "administration window"))
    elif mode == "service":
        parts.append(Part("administration window", NOT_SEEN %
                          NOT_SEEN_REASONS[0]))
    else:
        parts.append(Part("administration window", "closed"))
    if launched:
        parts.append(Part("outside uninstaller", "started"))
    elif not start.agent_present:
        parts.append(Part("outside uninstaller",
                          "not needed (nothing installed)"))
    else:
        parts.append(Part("outside uninstaller", "not started",
                          "outside uninstaller not started"))
    if not cleaned:
        parts.append(Part(PROGRAMS_LABEL,
                          "not looked for (no install directory)"))
    elif after.programs:
        parts.append(Part(PROGRAMS_LABEL, "%d (%s)" % (
            len(after.programs), ", ".join(
                '"%s" (process N, session S)' % image.lower()
                for image in after.programs)), PROGRAMS_LABEL))
    else:
        parts.append(Part(PROGRAMS_LABEL, "none"))
    return parts


def remains_line(parts):
    return "Remains: " + ", ".join("%s %s" % (part.label, part.text)
                                   for part in parts)


# A running program's process id and session, which the model does not
# know: the line read is held to the model with them in placeholders.
PROGRAM_IN_LINE = re.compile(r'"([^"]*)" \(process \d+, session \d+\)')
NOT_SEEN_IN_LINE = re.compile(r"cannot be seen from here \(no interactive "
                              r"desktop \((%s)\)\)" %
                              "|".join(NOT_SEEN_REASONS))


def comparable(line):
    """A Remains line read, with what the model does not know put as the
    model writes it."""
    if line is None:
        return None
    line = PROGRAM_IN_LINE.sub(
        lambda m: '"%s" (process N, session S)' % m.group(1).lower(), line)
    return NOT_SEEN_IN_LINE.sub(NOT_SEEN % NOT_SEEN_REASONS[0], line)


def outcome_of(parts):
    """complete, restart needed or incomplete, from the parts."""
    if any(part.name and not part.at_restart for part in parts):
        return "incomplete"
    if any(part.name for part in parts):
        return "restart needed"
    return "complete"


def result_line(parts):
    remaining = [p.name for p in parts if p.name and not p.at_restart]
    at_restart = [p.name for p in parts if p.name and p.at_restart]
    if remaining:
        return "Result: incomplete: " + ", ".join(remaining) + (
            "; goes at the restart: " + ", ".join(at_restart)
            if at_restart else "")
    if at_restart:
        return "Result: restart needed: " + ", ".join(at_restart)
    return "Result: complete"


def verdict(start, parts):
    """The run's outcome as the exit status and the event log read it."""
    found = outcome_of(parts)
    if found == "complete" and not start.agent_present:
        return "nothing installed"
    return found


def launches(start, machine):
    """Whether this run starts the outside uninstaller."""
    return start.path_read is not None and \
        machine["uninstaller"] == "present"


def uninstaller_command(windows_dir, path):
    return windows_dir + "\\uninst.exe -a -f" + path + "\\DeIsL1.isu"


def status_for(outcome, machine):
    """The whole 32-bit status a run with this outcome exits with."""
    if outcome == "held off":
        return HELD_OFF_STATUS
    if machine["switches"] == "standard_exit_codes":
        return STANDARD_STATUS[outcome]
    return COMPLETED_RUN_STATUS


def exit_status(outcome, machine):
    """The status as the engine of this mode sees it: a service reads all
    32 bits, a Unix parent under Wine the status modulo 256."""
    status = status_for(outcome, machine)
    return status if machine["mode"] == "service" else status % 256


def closing_lines(outcome, machine):
    """The report's last five lines but the times and what follows each
    start: (event log line, exit status line's start, "Summary file: ",
    the summary line's start: its outcome and status, "Finished: ")."""
    event, kind = EVENTS[outcome]
    status = status_for(outcome, machine)
    return ("Event log: Application entry %d (%s) written, source "
            "UninstallAgent" % (event, kind),
            "Exit status: %d (" % status, "Summary file: ",
            "Summary: outcome=%s status=%d " % (outcome.replace(" ", "-"),
                                                status),
            "Finished: ")


def bound_ms(machine):
    """How long one run may take: its waits and a wide slack."""
    return (PAUSE_MS + layout.ADMIN_WAIT_MS.get(machine["admin"], 0) +
            layout.SERVICE_WAIT_MS[machine["service"]] + SLACK_MS)


def agent_remains(after, ground_remaining, mode="desktop"):
    """What of the agent is still on the machine, whatever any run read:
    the service, the registry tree, the product entry, the entries of the
    install directory's cleanup scope, the programs running from the
    install directory, and a window this run's desktop shows."""
    found = []
    if after.service_state != "MISSING":
        found.append("service")
    if after.agent_views:
        found.append("registry tree")
    if after.entry_views:
        found.append("product entry")
    found += sorted({entry.split("/", 1)[0] if entry.split("/", 1)[0] in
                     SUBTREES else "scratch files"
                     for entry in ground_remaining})
    if after.programs:
        found.append(PROGRAMS_LABEL)
    if after.window_open and mode == "desktop":
        found.append("administration window")
    return found


# Faults of the program as it stands, each with the machines that show it
# and what the program says there instead of the truth. A check that finds
# exactly the fault's words counts the machine as a known fault, not a
# failure; any other difference fails as usual. Remove a row once the
# program is fixed: its machines must then pass. Each row: name, machines
# (a test on the machine's values), says (the parts the program writes
# instead of the model's).
KNOWN_FAULTS = (
    # A run that finds the install path an earlier run kept starts the
    # outside uninstaller again, on a directory it has already been
    # started on.
    {"name": "outside uninstaller started again by a rerun",
     "machines": lambda m: m["runs"] != "one",
     "launches": "each run"},
)


def known_variants(machine):
    """[(fault name, what the program says instead)] for this machine."""
    return [(fault["name"], fault["says"]) for fault in KNOWN_FAULTS
            if "says" in fault and fault["machines"](machine)]


def known_launches(machine):
    """The fault's name where this machine's reruns may start the outside
    uninstaller again, else None."""
    for fault in KNOWN_FAULTS:
        if fault.get("launches") and fault["machines"](machine):
            return fault["name"]
    return None
