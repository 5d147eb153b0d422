"""One machine rehearsed from its seed, and a fleet of them in parallel
with its table."""

import os
import sys
import time
import traceback

from .. import harness, wine_base
from . import (axes, engine, layout, model, oracle, rules, small, snapshot,
               table)


class Outcome:
    def __init__(self, seed, machine, quick):
        self.seed = seed
        self.quick = quick
        self.machine = machine
        self.failures = []
        # Failures only on rules that wait for the program's changes
        # (rules.PENDING), where the machine passes the rules as the
        # program stands: shown apart, with the rules in play.
        self.pending = []
        self.awaits = set()
        self.statuses = []   # (whole status, mode) of each run
        self.truth = "none"  # the last run's outcome by the rules
        self.result = "none"  # the last report's Result line
        self.seconds = 0.0


def replay_command(outcome):
    """The command that rehearses this one machine again."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))))
    return ("PYTHONPATH=%s python3 -m winekit.fleet --build-dir %s replay%s %s"
            % (root, wine_base.build_dir(),
               " --quick" if outcome.quick else "", outcome.seed))


def _excluded(prefix, cleaned):
    """drive_c's relative paths the run may change: its scope, the
    stand-ins' records."""
    excluded = {"records", os.path.relpath(
        prefix.unix(prefix.uninst_record), prefix.drive_c)}
    if cleaned:
        base = os.path.relpath(cleaned, os.path.realpath(prefix.drive_c))
        excluded |= {os.path.normpath(os.path.join(base, entry))
                     for entry in model.scope_entries(cleaned)}
    return excluded


def _wait_for_launches(prefix, count, timeout=10.0):
    """The uninstaller stand-in's records, (ms, text), once count launches
    are in, or at the timeout (a short grace when none is expected)."""
    deadline = time.monotonic() + (timeout if count else 1.0)
    while True:
        recorded = prefix.records(prefix.uninst_record)
        launched = [t for _, t in recorded if t.startswith("launched")]
        if (count and len(launched) >= count) or \
                time.monotonic() > deadline:
            return recorded
        time.sleep(0.05)


def machine_of(name, quick=False):
    """The machine of a small fleet's name, or the one a seed draws."""
    return small.by_name(name) or axes.draw(name, quick=quick)


def rehearse(seed, quick=False, keep=False):
    """Rehearses the machine of this seed; returns its Outcome."""
    machine = machine_of(seed, quick)
    outcome = Outcome(seed, machine, quick)
    started = time.monotonic()
    try:
        # Its own prefix, also beside another fleet on the same seeds.
        with harness.Prefix("fleet-%s-%d" % (seed, os.getpid()),
                            program=layout.program(machine)) as prefix:
            _rehearse_in(prefix, machine, outcome)
            if outcome.failures and keep:
                raise _Kept()
    except _Kept:
        pass
    except Exception:
        outcome.failures.append("rehearsal: " + traceback.format_exc()
                                .strip().splitlines()[-1])
        outcome.failures.append(traceback.format_exc())
    outcome.seconds = time.monotonic() - started
    return outcome


class _Kept(Exception):
    """Leaves a failed machine's prefix in place for a look."""


class _Reading:
    """The machine as the rehearsal reads it after a run."""

    def __init__(self, prefix, plan, cleaned, mode):
        self.remaining = model.scope_entries(cleaned) if cleaned else set()
        service = engine.service_state(prefix)
        window = oracle.agent_window_open(prefix, plan)
        self.keys = snapshot.registry(prefix)
        self.after = model.After(self.keys, service, window, self.remaining)
        self.programs = _programs(prefix, plan)
        self.window_open = window and mode == "desktop"


def _programs(prefix, plan):
    """[(image, process id, session)] of the programs the lay-out started
    in the install directory that still run."""
    if plan.programs_ended:
        return []
    return [(image, pid, session) for image, record, _, pid, session in
            plan.programs if oracle.window_open(prefix, record)]


class _Seen:
    """What the rehearsal saw of the machine, before judging it."""


def _observe(prefix, machine, plan, seen):
    keys_before = snapshot.registry(prefix)
    seen.keys_before = keys_before
    seen.start = start = model.Start(keys_before)
    seen.cleaned = cleaned = model.cleaned_directory(start, prefix.drive_c)
    plan.has_uninstall_log = start.path_read is not None and os.path.isfile(
        prefix.unix(start.path_read.rstrip("\\") + "\\DeIsL1.isu"))
    excluded = _excluded(prefix, cleaned)
    seen.files_before = snapshot.files(prefix.drive_c, excluded)
    seen.bound = bound = model.bound_ms(machine)
    bound_s = bound / 1000.0 + 30
    seen.usage = None
    if machine["other_arguments"] == "usage":
        status = engine.usage(prefix, machine, bound_s)
        seen.usage = (status, snapshot.registry(prefix),
                      snapshot.files(prefix.drive_c, excluded),
                      len(oracle.report_files(prefix.drive_c)))
    seen.readings = []
    mode = machine["mode"]

    def between():
        seen.readings.append(_Reading(prefix, plan, cleaned, mode))
        layout.release(prefix, plan)
        layout.end_programs(plan)
        # The engine retries later: the outside uninstaller a run started
        # without waiting for it has ended by then.
        _wait_for_uninstallers(prefix, timeout=layout.LINGER_S + 10)

    seen.runs = engine.run(prefix, machine, bound_s, between,
                           layout.arguments(machine))
    seen.beside = oracle.bystanders(prefix, machine)
    seen.readings.append(_Reading(prefix, plan, cleaned, mode))
    seen.files_after = snapshot.files(prefix.drive_c, excluded)
    seen.reports = oracle.read_reports(prefix.drive_c)
    seen.events = [started.events() for started in seen.runs]
    launches = 1 + (machine["runs"] != "one")
    seen.uninstaller = _wait_for_launches(prefix, launches, timeout=3.0)
    seen.after_restart = seen.victim_gone = None
    if machine["delete_at_restart"] != "no":
        layout.release(prefix, plan)
        if plan.user_writable:
            layout.swap_for_link(prefix, plan)
        boot = prefix.wine(["wineboot", "-r"], timeout=120)
        if boot.status != 0:
            raise AssertionError("wineboot -r: " + boot.stderr)
        seen.after_restart = model.scope_entries(cleaned) if cleaned \
            else set()
        if plan.victim:
            seen.victim_gone = not os.path.exists(prefix.unix(plan.victim))
    layout.release(prefix, plan)


def _wait_for_uninstallers(prefix, timeout):
    deadline = time.monotonic() + timeout
    while _running_at(prefix.records(prefix.uninst_record),
                      harness.now_ms() + 1) > 0 and \
            time.monotonic() < deadline:
        time.sleep(0.1)


def _running_at(records, ms):
    """How many outside uninstallers the stand-in's records show running
    at this time: started and not ended."""
    launched = sum(1 for at, text in records if at < ms and
                   text.startswith("launched"))
    ended = sum(1 for at, text in records if at < ms and text == "exit")
    return launched - ended


def _rehearse_in(prefix, machine, outcome):
    plan = layout.lay_out(prefix, machine)
    seen = _Seen()
    _observe(prefix, machine, plan, seen)
    full = _judge(prefix, machine, plan, seen, outcome, off=())
    if not full:
        return

    def fails_with(off):
        return _judge(prefix, machine, plan, seen, Outcome(None, machine, 0),
                      off)

    # Against the rules as the program stands: what fails there fails;
    # the rest waits for the program's changes, and each pending rule
    # that fails alone among them is one in play.
    today = fails_with(set(rules.PENDING))
    outcome.failures += today
    outcome.pending += [line for line in full if line not in today]
    if outcome.pending:
        outcome.awaits = {
            rule for rule in rules.PENDING
            if set(fails_with(set(rules.PENDING) - {rule})) - set(today)} \
            or set(rules.PENDING)


def _judge(prefix, machine, plan, seen, outcome, off):
    """The failures of the machine seen against the rules (off: the rules
    of PENDING left out); records in outcome what the table shows."""
    failures = []
    mode = machine["mode"]
    drive_c = prefix.drive_c
    start, cleaned = seen.start, seen.cleaned
    if seen.usage:
        failures += _judge_usage(machine, seen, off)
    reports = seen.reports
    done = [lines for _, lines in reports if oracle.finished(lines)]
    done_paths = [path for path, lines in reports if oracle.finished(lines)]
    killed = machine["runs"] in ("killed_then_rerun", "killed_during_wait")
    if len(reports) != len(seen.runs) + killed or \
            len(done) != len(seen.runs):
        failures.append("reports: %d written, %d finished, for %d runs" %
                        (len(reports), len(done), len(seen.runs)))
    failures += oracle.check_report_place(machine, reports, drive_c)
    state = rules.before(start, plan)
    commands = []
    records = seen.uninstaller
    if machine["runs"] == "killed_during_wait":
        # Killed while it waited: all but the wait done.
        killed_run = rules.Run(machine, plan, state, cleaned, False,
                               rules.Facts(), off)
        if killed_run.launches:
            commands.append(model.uninstaller_command(plan.windows_dir,
                                                      state.path))
        state = killed_run.after()
    acting = [s for s in seen.runs if not s.held]
    # What each run scheduled for the restart (a run killed in its wait
    # had scheduled all it would).
    scheduled_by = [killed_run.at_restart] \
        if machine["runs"] == "killed_during_wait" else []
    outcomes, statuses, paused = [], [], []
    last_run = None
    for index, started in enumerate(seen.runs):
        lines = done[index] if index < len(done) else []
        if started.held:  # held off: it did nothing
            outcomes.append("held off")
            statuses.append(model.HELD_OFF_STATUS)
            paused.append(False)
            failures += oracle.check_closing(lines, "held off", machine)
            continue
        place = acting.index(started)
        reading = seen.readings[place] if len(seen.readings) == \
            len(acting) else seen.readings[-1] \
            if place == len(acting) - 1 else None
        facts_from = reading or seen.readings[-1]
        facts = rules.Facts(facts_from.programs,
                            _running_at(records, started.started) > 0,
                            facts_from.window_open)
        found_cleaned = model.cleaned_directory(state, drive_c)
        released = machine["runs"] == "rerun_after_release" and place == 1
        run = rules.Run(machine, plan, state, found_cleaned, released, facts,
                        off)
        parts = model.remains_parts(run, facts_from.after, mode)
        failures += oracle.check_last_lines(lines, parts, run)
        if reading:
            failures += oracle.check_machine(run, reading.after,
                                             seen.keys_before)
            failures += oracle.check_scope(
                run.remaining, reading.remaining,
                found_cleaned is not None and plan.install_dir is not None)
        if found_cleaned:
            failures += oracle.check_kept_named(plan, lines,
                                                facts_from.remaining,
                                                run.at_restart)
        failures += oracle.check_window_lines(lines, machine)
        failures += oracle.check_command_line(lines, machine)
        failures += oracle.check_system_folder(lines, state)
        # What an earlier run scheduled waits for the restart, in sight
        # only where the rule that keeps it so holds.
        waiting = set().union(*scheduled_by) \
            if rules.RETRY_BEFORE_RESTART in off else set()
        failures += oracle.check_never_complete(
            lines, facts_from.after, facts_from.remaining - waiting,
            run.programs)
        verdict = run.outcome()
        outcomes.append(verdict)
        statuses.append(model.status_for(verdict, machine))
        paused.append(run.launches)
        failures += oracle.check_closing(lines, verdict, machine)
        if run.launches:
            commands.append(model.uninstaller_command(plan.windows_dir,
                                                      state.path))
        state = run.after()
        last_run = run
        scheduled_by.append(run.at_restart)
        outcome.truth = verdict
        outcome.result = oracle.last(lines, "Result: ") or "none"
    outcome.statuses = [(status, mode) for status in statuses]
    scheduled = None
    if machine["delete_at_restart"] != "no":
        # What every run scheduled: an entry a later run deleted stays
        # scheduled, and goes at the restart with the rest.
        scheduled = [plan.install_path.rstrip("\\") + "\\" +
                     entry.replace("/", "\\")
                     for entry in sorted(set().union(*scheduled_by))]
    failures += oracle.check_outside(seen.files_before, seen.files_after,
                                     seen.keys_before,
                                     seen.readings[-1].keys, seen.beside,
                                     scheduled, any(
                                         text == "took its log"
                                         for _, text in records))
    failures += oracle.check_launches(records, commands)
    failures += oracle.check_runs([s.result for s in seen.runs], statuses,
                                  machine, seen.bound, paused)
    if mode == "desktop":
        failures += oracle.check_events(
            seen.events, reports, dict(zip(done_paths, outcomes)), drive_c)
    if seen.victim_gone and rules.RESTART_CHECKED not in off:
        failures.append("restart: %s, outside the agent's scope, deleted at "
                        "the restart through %s, which Users can change (%s)"
                        % (plan.victim, plan.user_writable,
                           rules.RESTART_CHECKED))
    if seen.after_restart is not None and last_run is not None and \
            not plan.user_writable:  # the swap changed that one by design
        wanted = set(last_run.remaining) - last_run.at_restart
        for entry in sorted(seen.after_restart ^ wanted):
            failures.append("restart: %s %s" % (
                entry, "stayed" if entry in seen.after_restart else
                "went, though the run kept it"))
    return failures


def _judge_usage(machine, seen, off):
    """/? changes nothing, writes no report, and exits with its status."""
    status, keys, files, reports = seen.usage
    failures = []
    wanted = rules.usage_status(machine, off)
    if status != wanted:
        failures.append("usage: /? exited %s, the rules call for %d (%s)" %
                        (status, wanted, rules.USAGE_REFUSED))
    changes = snapshot.file_changes(seen.files_before, files) + \
        snapshot.registry_changes(seen.keys_before, keys, whole=True)
    failures += ["usage: /? changed " + change for change in changes]
    if reports:
        failures.append("usage: /? wrote %d reports" % reports)
    return failures


def _rehearse_one(arguments):
    seed, quick, build = arguments
    wine_base.set_build_dir(build)
    return rehearse(seed, quick=quick)


def fleet(seeds, workers, quick=False, out=sys.stdout):
    """Rehearses every seed, workers at a time; prints each outcome as it
    comes and the table at the end; returns the outcomes."""
    import multiprocessing
    wine_base.ensure_base()
    jobs = [(seed, quick, wine_base.build_dir()) for seed in seeds]
    outcomes = []
    started = time.monotonic()
    with multiprocessing.get_context("spawn").Pool(workers) as pool:
        for outcome in pool.imap_unordered(_rehearse_one, jobs):
            outcomes.append(outcome)
            table.print_outcome(outcome, replay_command(outcome), out)
    table.print_table(outcomes, time.monotonic() - started, workers, out)
    return outcomes


