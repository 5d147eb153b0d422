"""The program started as a deployment engine starts it: from an
administrator's desktop (a Unix parent under Wine sees the exit status
modulo 256), or from a service, which starts it in the services' window
station and reads its whole 32-bit exit status (GetExitCodeProcess); two
at once; or one killed while the agent's service stops, then another."""

import time

from .. import agent, event_log, harness
from . import layout

# A desktop run writes its Application event on Wine's eventlog channel.
DEBUG_EVENTS = "+eventlog"

RUNNER = "Deployment Runner %d"


class Started:
    """One run under way; finish() waits for it and gives its status (None
    if it did not end within the bound) and its length in ms."""

    held = False  # started while another holds the machine, to be held off

    def __init__(self, prefix, mode, index, arguments, bound_s,
                 program="C:\\" + harness.PROGRAM):
        self.prefix = prefix
        self.mode = mode
        self.bound_s = bound_s
        self.started = harness.now_ms()
        self.ended = None
        if mode == "desktop":
            env = dict(prefix.env, VANDREL_RECORD=prefix.record_path(
                "vandrel"), WINEDEBUG=DEBUG_EVENTS)
            self.process = prefix.spawn([program] + list(arguments), env=env)
            return
        self.record = prefix.record_path("runner-%d" % index)
        # The runner waits for the program as long as the run's bound: a
        # run that outlives it shows as "timeout".
        words = [prefix.standin("test_service"), "--run", program,
                 "--record", self.record,
                 "--run-bound-ms", str(int(bound_s * 1000))]
        if arguments:
            words += ["--run-arguments", '"%s"' % " ".join(arguments)]
        name = RUNNER % index
        prefix.fixture(["svc-create", name, " ".join(words)],
                       ["svc-start", name])

    def finish(self):
        status, length = self._finish()
        self.ended = harness.now_ms()
        return status, length

    def events(self):
        """The Application event entries a desktop run wrote; None from a
        service, whose output goes where the services' does."""
        if self.mode != "desktop":
            return None
        with open(self.process.stderr_path, errors="replace") as file:
            return event_log.entries(file.read())

    def _finish(self):
        if self.mode == "desktop":
            try:
                status = self.process.wait(timeout=self.bound_s)
            except Exception:  # the bound passed: a hung run
                self.process.kill()
                return None, harness.now_ms() - self.started
            return status, harness.now_ms() - self.started
        try:
            ended, outcome = self.prefix.wait_for_record(
                self.record, "run-ended",
                timeout=self.bound_s + 10)
        except AssertionError:
            return None, harness.now_ms() - self.started
        events = dict((text.split(" ", 1)[0], ms) for ms, text in
                      self.prefix.records(self.record))
        length = ended - events.get("run-started", self.started)
        if outcome.startswith("run-ended exit "):
            return int(outcome.rsplit(" ", 1)[1]), length
        return None, length

    def kill(self):
        self.process.kill()
        self.process.wait(timeout=30)


def usage(prefix, machine, bound_s):
    """A run with /? and the machine's switches, from a service (on a
    desktop it shows a box someone must answer): its status."""
    asked = ["/?"] + layout.arguments(machine)
    return Started(prefix, "service", 9, asked, bound_s).finish()[0]


def run(prefix, machine, bound_s, between, arguments=()):
    """Runs the program as the machine's runs axis says; returns the runs
    that finished, in the order they ended (Started, with .result the
    (status, ms)), the killed one left out. between() is called between
    two runs one after the other."""
    mode = machine["mode"]
    done = []

    def finish(started):
        started.result = started.finish()
        done.append(started)

    kind = machine["runs"]
    if kind == "rerun_after_release":
        finish(Started(prefix, mode, 1, arguments, bound_s))
        between()
        finish(Started(prefix, mode, 2, arguments, bound_s))
        return done
    if kind == "two_at_once":
        first = Started(prefix, mode, 1, arguments, bound_s)
        second = Started(prefix, mode, 2, arguments, 2 * bound_s)
        finish(first)
        finish(second)
        done.sort(key=lambda s: s.ended)
        return done
    if kind == "held_off":
        # The held one ends first, while the other still waits for the
        # service.
        first = Started(prefix, mode, 1, arguments, bound_s)
        prefix.wait_for_record(prefix.record_path("service"),
                               "stop-requested", timeout=bound_s)
        held = Started(prefix, mode, 2, arguments, bound_s,
                       program=layout.HELD_PROGRAM)
        held.held = True
        finish(held)
        finish(first)
        return done
    if kind == "killed_then_rerun":
        killed = Started(prefix, "desktop", 0, arguments, bound_s)
        prefix.wait_for_record(prefix.record_path("service"),
                               "stop-requested", timeout=bound_s)
        time.sleep(0.5)
        killed.kill()
    if kind == "killed_during_wait":
        # The engine's timeout, while the run waits for the outside
        # uninstaller it started.
        killed = Started(prefix, "desktop", 0, arguments, bound_s)
        prefix.wait_for_record(prefix.uninst_record, "launched",
                               timeout=bound_s)
        time.sleep(0.5)
        killed.kill()
    finish(Started(prefix, mode, 1, arguments, bound_s))
    return done


def service_state(prefix):
    """The agent's service after the run: (state, marked for deletion)."""
    state, marked = prefix.fixture(["svc-state", agent.SERVICE_NAME],
                                   ["svc-marked", agent.SERVICE_NAME])
    return state, marked == "marked"
