"""The program started as a deployment engine starts it: from an
administrator's desktop (a Unix parent under Wine sees the exit status
modulo 256), or from a service, which starts it in the services' window
station and reads its whole 32-bit exit status (GetExitCodeProcess); two
at once; or one killed while the agent's service stops, then another."""

import time

from .. import agent, harness
from . import layout

RUNNER = "Deployment Runner %d"


class Started:
    """One run under way; finish() waits for it and gives its status (None
    if it did not end within the bound) and its length in ms."""

    def __init__(self, prefix, mode, index, arguments, bound_s,
                 program="C:\\" + harness.PROGRAM):
        self.prefix = prefix
        self.mode = mode
        self.bound_s = bound_s
        self.started = harness.now_ms()
        if mode == "desktop":
            env = dict(prefix.env, VANDREL_RECORD=prefix.record_path(
                "vandrel"))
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


def run(prefix, machine, bound_s, between, arguments=()):
    """Runs the program as the machine's runs axis says; returns the list
    of finished runs (status, ms), the killed one left out. between() is
    called between two runs one after the other."""
    mode = machine["mode"]
    if machine["runs"] == "rerun_after_release":
        first = Started(prefix, mode, 1, arguments, bound_s).finish()
        between()
        return [first, Started(prefix, mode, 2, arguments, bound_s).finish()]
    if machine["runs"] == "two_at_once":
        first = Started(prefix, mode, 1, arguments, bound_s)
        second = Started(prefix, mode, 2, arguments, 2 * bound_s)
        return [first.finish(), second.finish()]
    if machine["runs"] == "held_off":
        # The held one ends first, while the other still waits for the
        # service: the runs in the order they end.
        first = Started(prefix, mode, 1, arguments, bound_s)
        prefix.wait_for_record(prefix.record_path("service"),
                               "stop-requested", timeout=bound_s)
        held = Started(prefix, mode, 2, arguments, bound_s,
                       program=layout.HELD_PROGRAM)
        return [held.finish(), first.finish()]
    if machine["runs"] == "killed_then_rerun":
        killed = Started(prefix, "desktop", 0, arguments, bound_s)
        prefix.wait_for_record(prefix.record_path("service"),
                               "stop-requested", timeout=bound_s)
        time.sleep(0.5)
        killed.kill()
    return [Started(prefix, mode, 1, arguments, bound_s).finish()]


def service_state(prefix):
    """The agent's service after the run: (state, marked for deletion)."""
    state, marked = prefix.fixture(["svc-state", agent.SERVICE_NAME],
                                   ["svc-marked", agent.SERVICE_NAME])
    return state, marked == "marked"
