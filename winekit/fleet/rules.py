"""What the machine must look like after each run, from the drawn machine
and its state before the runs, by the documented rules alone; never from
what a report says happened. Each rule is a function of the machine; where
the rule needs what the program found (a window it cannot see from a
service, a program still running), that is read from the machine, by the
rehearsal's own records.

PENDING names the rules that hold once the program follows the rules
given to it alongside this rehearsal (the install path kept for whatever a
later run can finish, the outside uninstaller started once on its log and
its status judged, restart-time deletions kept in sight, /? refused with
the engines' codes): a machine that fails only on these fails because that
work has not landed yet."""

from . import layout

# The rules that decide whether the install path stays, and the rules of
# PENDING, by the name their lines carry.
SCOPE = "install directory's scope"
PATH_FOR_PROGRAMS = "install path kept for a program in the install directory"
PATH_FOR_UNINSTALLER = "install path kept while the outside uninstaller " \
    "runs or failed"
RETRY_BEFORE_RESTART = "a run before the restart sees what waits for it"
LAUNCH_ONCE = "outside uninstaller started once, on its log"
WAIT_JUDGED = "outside uninstaller's status judged under /Wait"
USAGE_REFUSED = "/? exits 1639 with the engines' codes"
RESTART_CHECKED = "nothing scheduled through a directory others can change"
PATH_FOR_RESTART = "install path kept for the run after the restart"

# Rules a program change has still to follow, each with the change it
# waits for: a machine that fails only on these is printed as awaiting it
# and does not fail the fleet. None today.
PENDING = {}

# The services that end marked for deletion: they run on after it.
RUNS_ON = ("refuses_stop", "stalled", "never")
RESTART_STATUSES = (3010, 1641)


def wait_status(machine):
    """The status the outside uninstaller ends with under /Wait, or None
    when there is no wait, or it does not end within the bound."""
    if machine["wait"] in ("none", "never") or \
            machine["runs"] == "killed_during_wait":
        return None
    return {"status_1603": 1603, "status_3010": 3010}.get(machine["wait"],
                                                          0)


class State:
    """The machine between runs, as the rules make it: what of the agent
    is there, and what the next run finds."""

    def __init__(self, service, views, path_view, path, remaining,
                 at_restart, launched, log_taken=False, pending=()):
        self.service = service          # "gone", "marked", "present"
        self.views = views              # {view: set of relative keys}
        self.path_view = path_view      # the view the install path is in
        self.path = path                # the install path, as read
        self.remaining = remaining      # {relative entry: reason}
        self.at_restart = at_restart    # entries scheduled for the restart
        self.launched = launched        # starts of the outside uninstaller
        # Whether one of them took its log DeIsL1.isu, as an uninstaller
        # does that ends with 0 (the stand-in at its end).
        self.log_taken = log_taken
        # What every run so far scheduled for the restart, still pending
        # before it.
        self.pending = set(pending)

    @property
    def agent_present(self):
        return self.service != "gone" or any(self.views.values())

    @property
    def tree_present(self):
        """The agent's tree in any view."""
        return any(self.views.values())

    @property
    def path_read(self):
        return self.path


def before(start, plan):
    """The machine before its first run, from its registry snapshot and
    its lay-out."""
    views = {view: {""} for view in start.views}
    return State("present" if start.service_present else "gone", views,
                 start.view, start.path_read, dict(plan.must_keep), set(), 0)


def usage_status(machine, off=()):
    """The status of a run with /?: 0, or with the engines' codes 1639
    (an invalid command line, which no engine counts a success)."""
    if machine["exit_codes"] == "standard" and USAGE_REFUSED not in off:
        return 1639
    return 0


def at_restart(remaining, writable=None):
    """The entries a run with /DeleteAtRestart schedules: the files kept
    only because another program holds them open, and each directory
    above them in LOG or DRINFO that holds nothing else kept; none at or
    below a directory others can change (writable, where the rule that
    keeps them holds)."""
    held = {e for e, reason in remaining.items() if reason == layout.IN_USE
            and not (writable and (e + "/").startswith(writable + "/"))}
    scheduled = set(held)
    for entry in held:
        parts = entry.split("/")
        for depth in range(len(parts) - 1, 0, -1):
            directory = "/".join(parts[:depth])
            below = [e for e in remaining if e.startswith(directory + "/")]
            if all(e in scheduled for e in below):
                scheduled.add(directory)
    return scheduled


class Run:
    """What one run must do and leave, from the state it finds and the
    machine: each a field the oracle holds the machine and the report to.
    facts: what the rehearsal read of the machine after the run that the
    rules need (programs still running from the install directory, the
    outside uninstaller stand-in still running)."""

    def __init__(self, machine, plan, found, cleaned, released, facts,
                 off=()):
        """off: rules of PENDING left out (all of them: the rules the
        program follows before the changes they wait for)."""
        self.machine = machine
        self.off = set(off)
        self.found = found
        self.cleaned = cleaned
        self.reads_path = found.path is not None
        # Whether the run knows the agent is installed: its tree in a view,
        # or its service found and its deletion accepted (then the install
        # directory is not known); else it finds nothing installed.
        self.agent_known = found.tree_present or (
            found.service != "gone" and
            machine["service"] != "deletion_refused")
        self.remaining = self._remaining(plan, found, cleaned, released)
        self.at_restart = at_restart(
            self.remaining, plan.user_writable
            if self.on(RESTART_CHECKED) else None) \
            if machine["delete_at_restart"] != "no" and cleaned else set()
        # The deletions pending below the install directory, as the run
        # reads them after its cleanup.
        self.pending = (found.pending | self.at_restart) if cleaned else set()
        self.launches = self._launches(plan, found, cleaned, facts)
        self.uninstaller = self._uninstaller(found, facts)
        self.programs = facts.programs if cleaned else []
        self.window_open_named = facts.window_open
        self.keeps_path = {}  # rule -> bool, each reason to keep the path
        self.service = self._service(found)
        self.views = self._views(plan, found, cleaned)

    def _remaining(self, plan, found, cleaned, released):
        if not cleaned or plan.install_dir is None:
            return {}
        keep = plan.must_keep_once_released() if released else \
            plan.must_keep
        return {e: r for e, r in keep.items() if e in found.remaining}

    def _launches(self, plan, found, cleaned, facts):
        """Whether this run starts the outside uninstaller: the install
        path read, the program there, its log in the install directory,
        none already running and none started before on this machine.
        Today: every run that reads the install path, where the program
        is."""
        if not self.on(LAUNCH_ONCE):
            return found.path is not None and \
                self.machine["uninstaller"] == "present"
        return (found.path is not None and
                self.machine["uninstaller"] == "present" and
                cleaned is not None and plan.has_uninstall_log and
                not found.log_taken and
                not facts.uninstaller_running_before)

    def _uninstaller(self, found, facts):
        """How the outside uninstaller stands after the run: "started",
        "ended N", "still running", "not needed", "not started" (the
        program is not there, or no install path to start it on), "no
        log" (its log is not in the install directory), "already started"
        (once per machine), "running" (another's still running)."""
        if self.launches:
            if self.machine["wait"] == "none":
                return "started"
            status = wait_status(self.machine)
            return "still running" if status is None else "ended %d" % status
        if not self.agent_known:
            return "not needed"
        if facts.uninstaller_running_before and self.on(LAUNCH_ONCE):
            return "running"
        if found.log_taken and self.cleaned is not None and \
                self.on(LAUNCH_ONCE):
            return "no log"  # the earlier start took it
        if self.machine["uninstaller"] == "present" and \
                found.path is not None and self.cleaned is not None and \
                self.on(LAUNCH_ONCE):
            # Its log is looked for only in a directory the run cleans.
            return "no log"  # an earlier uninstall took it
        return "not started"

    def _service(self, found):
        if found.service == "gone":
            return "gone"
        behaviour = self.machine["service"]
        if behaviour == "deletion_refused":
            return "present"
        if behaviour in RUNS_ON or found.service == "marked":
            return "marked"
        return "gone"

    def _views(self, plan, found, cleaned):
        """The agent's keys each view must hold after the run: none; the
        install path and the keys above it where a reason to keep it
        holds; a subkey the program does not know, with its ancestors."""
        self.keeps_path = {
            SCOPE: any(e not in self.at_restart for e in self.remaining),
            # What is scheduled for the restart keeps it too: the run after
            # the restart finds and cleans what a new file left behind.
            PATH_FOR_RESTART: bool(self.pending),
            PATH_FOR_PROGRAMS: bool(self.programs),
            PATH_FOR_UNINSTALLER: self.uninstaller in (
                "still running", "running") or self.judged() == "failed",
        }
        self.keeps_path = {rule: holds for rule, holds in
                           self.keeps_path.items() if self.on(rule)}
        keep = found.path is not None and cleaned is not None and \
            any(self.keeps_path.values())
        views = {}
        for view in found.views:
            keys = set()
            if keep and view == found.path_view:
                keys |= {"", "\\currentversion", "\\currentversion\\common"}
            if self.machine["unknown_subkey"] == "yes" and \
                    view == self.machine["view"]:
                keys |= {"", "\\currentversion",
                         "\\currentversion\\parameters",
                         "\\currentversion\\parameters\\custom"}
            if keys:
                views[view] = keys
        return views

    def on(self, rule):
        return rule not in self.off

    @property
    def path_kept(self):
        return bool(self.views.get(self.found.path_view, set()) &
                    {"\\currentversion\\common"})

    def after(self):
        """The state the next run finds."""
        return State(self.service, self.views, self.found.path_view,
                     self.found.path if self.path_kept else None,
                     self.remaining, self.at_restart,
                     self.found.launched + self.launches,
                     self.found.log_taken or (
                         bool(self.launches) and self.takes_its_log()),
                     self.found.pending | self.at_restart)

    def takes_its_log(self):
        """Whether the outside uninstaller this run starts ends with 0 and
        so takes its log: detached, it lingers and ends with 0; waited for,
        with the status its behaviour gives; one that never ends never
        does."""
        if self.machine["wait"] == "never":
            return False
        status = wait_status(self.machine)
        return status is None or status == 0

    def outcome(self):
        """complete, nothing installed, restart needed or incomplete,
        from what must remain."""
        if self.remains_named():
            return "incomplete"
        if self.goes_at_restart():
            return "restart needed"
        return "complete" if self.agent_known else "nothing installed"

    def remains_named(self):
        """What remains that no restart removes, by the names the Result
        line gives, with the rule each comes from."""
        named = []
        if self.service == "present":
            named.append("service")
        for view in sorted(self.views):
            kept_path = self.views[view] == {
                "", "\\currentversion", "\\currentversion\\common"}
            if kept_path and self.kept_for_the_restart_only():
                continue  # it goes with the run after the restart
            named.append(("registry install path (kept for the next run)"
                          if kept_path else "registry tree") +
                         VIEW_LABELS[view])
        if self.agent_known and not self.cleaned:
            named += ["LOG", "DRINFO", "scratch files"]
        else:
            counts = self.kept_counts()
            named += [label for label in ("LOG", "DRINFO", "scratch files")
                      if counts[label]]
        if self.window_open_named:
            named.append("administration window")
        if self.uninstaller in ("still running", "running"):
            named.append("outside uninstaller still running")
        elif self.uninstaller == "not started":
            named.append("outside uninstaller not started")
        elif self.judged() == "failed":
            named.append("outside uninstaller ended with status %s" %
                         self.uninstaller[6:])
        if self.programs:
            named.append("programs running from the install directory")
        return named

    window_open_named = False  # set by the rehearsal from the machine

    def goes_at_restart(self):
        found = []
        if self.service == "marked":
            found.append("service marked for deletion")
        for view in sorted(self.views):
            if self.views[view] == {"", "\\currentversion",
                                    "\\currentversion\\common"} and \
                    self.kept_for_the_restart_only():
                found.append("registry install path (kept for the run after "
                             "the restart)" + VIEW_LABELS[view])
        counts = self.restart_counts()
        found += ["%s (%d at the next restart)" % (label, counts[label])
                  for label in ("LOG", "DRINFO", "scratch files")
                  if counts[label]]
        if self.pending:
            found.append("deletions pending at the next restart %d" %
                         len(self.pending))
        if self.judged() == "restart":
            found.append("outside uninstaller (status %s)" %
                         self.uninstaller[6:])
        return found

    def kept_for_the_restart_only(self):
        """The install path stays only for what goes at the restart."""
        return self.keeps_path.get(PATH_FOR_RESTART, False) and not any(
            holds for rule, holds in self.keeps_path.items()
            if rule != PATH_FOR_RESTART)

    def judged(self):
        """The outside uninstaller's status under /Wait as the engines
        judge it: "done", "restart", "failed"; None where it did not end
        in this run's wait, or today (its status told, not judged)."""
        if not self.uninstaller.startswith("ended ") or \
                not self.on(WAIT_JUDGED):
            return None
        status = int(self.uninstaller[6:])
        return "done" if status == 0 else "restart" \
            if status in RESTART_STATUSES else "failed"

    def kept_counts(self):
        return _counts(e for e in self.remaining if e not in self.at_restart)

    def restart_counts(self):
        return _counts(self.at_restart)


VIEW_LABELS = {"32": "", "64": " (64-bit view)"}


def _counts(entries):
    counts = {"LOG": 0, "DRINFO": 0, "scratch files": 0}
    for entry in entries:
        top = entry.split("/", 1)[0]
        counts[top if top in ("LOG", "DRINFO") else "scratch files"] += 1
    return counts


class Facts:
    """What the rehearsal read of the machine that a rule needs."""

    def __init__(self, programs=(), uninstaller_running_before=False,
                 window_open=False):
        # [(image, process id, session)] still running from the install
        # directory after the run.
        self.programs = list(programs)
        # An outside uninstaller an earlier run started still running
        # when this run began.
        self.uninstaller_running_before = uninstaller_running_before
        # The administration window open where this run's desktop shows
        # it (never from a service, which cannot see it).
        self.window_open = window_open
