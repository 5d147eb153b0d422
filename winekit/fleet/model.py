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
# The outcome's keyword, the event's first string and the summary's outcome.
KEYWORDS = {"complete": "complete", "nothing installed": "nothing-installed",
            "restart needed": "restart-needed", "incomplete": "incomplete",
            "held off": "held-off"}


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

    def __init__(self, keys, service, window_open, remaining):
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

    def tree(self, view):
        """The keys of the view's agent tree, relative to its top."""
        top = VIEW_KEYS[view][0]
        return {key[len(top):] for key in self.keys
                if key == top or key.startswith(top + "\\")}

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
NOT_SEEN = r"cannot be seen from here \(no interactive desktop \((%s)\)\)"
NOT_SEEN_REASONS = ("window station not interactive", "session 0")
PROGRAMS_LABEL = "programs running from the install directory"
# The service states each behaviour may leave it in after a run.
SERVICE_STATES = {"deletion_refused": {"STOPPED"},
                  "refuses_stop": {"RUNNING"},
                  "stalled": {"STOP_PENDING", "RUNNING"},
                  "never": {"STOP_PENDING", "RUNNING"}}


def _text(text):
    """A text as a pattern that matches it alone (blanks left as they are,
    so that a pattern reads as its line)."""
    return re.sub(r"([\\.^$*+?{}\[\]|()])", r"\\\1", text)


def _service_part(run, after):
    """The service part, its state as the machine reads it once the rules
    allow that state."""
    state = STATE_NAMES.get(after.service_state, after.service_state)
    if run.service == "gone":
        return "no"
    if run.service == "marked":
        return "marked for deletion (%s)" % state
    return "yes (%s)" % state


def _uninstaller_part(run):
    """The outside uninstaller's part, as a pattern: the texts the rules
    pending beside this rehearsal will give are known only in part."""
    state = run.uninstaller
    if state == "started":
        return _text("started")
    if state == "not needed":
        return _text("not needed (nothing installed)")
    if state == "still running":
        return _text("still running after 1 minute")
    if state.startswith("ended "):
        return _text("ended with status %s after " % state[6:]) + r"\d+ s"
    if state == "not started":
        return _text("not started")
    if state == "no log":
        return _text("not needed (its log DeIsL1.isu is gone: an earlier "
                     "uninstall took it)")
    # One already running: found at the start ("still running (process
    # P, ...)") or, with /Wait, waited for ("already running (process P):
    # how its wait ended").
    return r"(not started|still running|already running).*?"


def _programs_part(run):
    if not run.cleaned:
        return "not looked for (no install directory)"
    if not run.programs:
        return "none"
    return "%d (%s)" % (len(run.programs), ", ".join(
        '"%s" (process %d, session %d)' % (image.lower(), pid, session)
        for image, pid, session in sorted(run.programs,
                                          key=lambda p: p[1])))


def remains_parts(run, after, mode):
    """[(label, pattern)] of the Remains line the run must write."""
    parts = [("service", _text(_service_part(run, after)))]
    views = sorted(run.views)
    tree = " and ".join(
        ("install path kept for the next run" if run.views[v] == set(
            PATH_KEYS) else "yes") + VIEW_LABELS[v] for v in views) or "no"
    parts.append(("registry tree", _text(tree)))
    parts.append(("product entry", _text("no")))
    kept, later = run.kept_counts(), run.restart_counts()
    for label in SUBTREES + ("scratch files",):
        if not run.agent_known:
            text = "none (nothing installed)"
        elif not run.cleaned:
            text = "not cleaned"
        else:
            text = "%d kept" % kept[label] + (
                " (%d at the next restart)" % later[label]
                if later[label] else "")
        parts.append((label, _text(text)))
    if run.pending:
        parts.append(("deletions pending at the next restart",
                      _text(str(len(run.pending)))))
    if mode == "service":
        window = NOT_SEEN % "|".join(map(_text, NOT_SEEN_REASONS))
    else:
        window = _text("open" if run.window_open_named else "closed")
    parts.append(("administration window", window))
    parts.append(("outside uninstaller", _uninstaller_part(run)))
    parts.append((PROGRAMS_LABEL, _text(_programs_part(run))))
    return parts


def remains_pattern(parts):
    return "Remains: " + ", ".join(_text(label) + " " + pattern
                                   for label, pattern in parts)


def programs_in_line(line):
    """The Remains line with the programs' entries in process order, as
    the model lists them (the program lists them as it finds them)."""
    if line is None or PROGRAMS_LABEL not in line:
        return line
    head, _, tail = line.rpartition(PROGRAMS_LABEL + " ")
    entries = PROGRAM_IN_LINE.findall(tail)
    if not entries:
        return line
    entries.sort(key=lambda e: int(e[1]))
    # Its images as the program found them; held to the model's in lower
    # case, as Windows compares paths.
    return head + PROGRAMS_LABEL + " %d (%s)" % (len(entries), ", ".join(
        '"%s" (process %s, session %s)' % (image.lower(), pid, session)
        for image, pid, session in entries))


PROGRAM_IN_LINE = re.compile(r'"([^"]*)" \(process (\d+), session (\d+)\)')


def result_line(run):
    """The Result line the run must write, as a pattern."""
    remaining = [_text(name) for name in run.remains_named()]
    at_restart = [_text(name) for name in run.goes_at_restart()]
    if remaining:
        return "Result: incomplete: " + ", ".join(remaining) + (
            "; goes at the restart: " + ", ".join(at_restart)
            if at_restart else "")
    if at_restart:
        return "Result: restart needed: " + ", ".join(at_restart)
    return "Result: complete"


def uninstaller_command(windows_dir, path):
    return windows_dir + "\\uninst.exe -a -f" + path + "\\DeIsL1.isu"


def status_for(outcome, machine):
    """The whole 32-bit status a run with this outcome exits with."""
    if outcome == "held off":
        return HELD_OFF_STATUS
    if machine["exit_codes"] == "standard":
        return STANDARD_STATUS[outcome]
    return COMPLETED_RUN_STATUS


def seen_status(status, mode):
    """The status as the engine of this mode reads it: a service all 32
    bits, a Unix parent under Wine the status modulo 256."""
    return status if mode == "service" else status % 256


def shown_status(status, mode):
    """A status in one form for the table: the whole status, and what a
    desktop parent read of it where that differs."""
    if mode == "desktop" and status % 256 != status:
        return "%d (read as %d by a desktop parent)" % (status,
                                                        status % 256)
    return str(status)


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
    wait = {"status_0": 1500, "status_1603": 1500, "status_3010": 1500,
            "child": 3000, "never": 3000}.get(machine["wait"], 0)
    return (PAUSE_MS + layout.ADMIN_WAIT_MS.get(machine["admin"], 0) +
            layout.SERVICE_WAIT_MS[machine["service"]] + wait + SLACK_MS)
