"""One machine rehearsed from its seed, and a fleet of them in parallel
with its table."""

import collections
import os
import statistics
import sys
import time
import traceback

from .. import harness, wine_base
from . import axes, engine, layout, model, oracle, snapshot


class Outcome:
    def __init__(self, seed, machine, quick):
        self.seed = seed
        self.quick = quick
        self.machine = machine
        self.failures = []
        self.known = []
        self.statuses = []
        self.result = "none"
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
    """The uninstaller stand-in's records once count launches are in, or
    at the timeout (a short grace when none is expected)."""
    deadline = time.monotonic() + (timeout if count else 1.0)
    while True:
        recorded = [text for _, text in prefix.records(prefix.uninst_record)]
        launched = [t for t in recorded if t.startswith("launched")]
        if (count and len(launched) >= count) or \
                time.monotonic() > deadline:
            return recorded
        time.sleep(0.05)


def rehearse(seed, quick=False, keep=False):
    """Rehearses the machine of this seed; returns its Outcome."""
    machine = axes.draw(seed, quick=quick)
    outcome = Outcome(seed, machine, quick)
    started = time.monotonic()
    try:
        # Its own prefix, also beside another fleet on the same seeds.
        with harness.Prefix("fleet-%s-%d" % (seed, os.getpid())) as prefix:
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

    def __init__(self, prefix, plan, cleaned):
        self.remaining = model.scope_entries(cleaned) if cleaned else set()
        service = engine.service_state(prefix)
        window = oracle.agent_window_open(prefix, plan)
        self.keys = snapshot.registry(prefix)
        # The administration program runs on from the install directory
        # while its window is open.
        programs = [plan.admin_image] if plan.admin_image and window else []
        self.after = model.After(self.keys, service, window, self.remaining,
                                 programs)


def _rehearse_in(prefix, machine, outcome):
    plan = layout.lay_out(prefix, machine)
    keys_before = snapshot.registry(prefix)
    start = model.Start(keys_before)
    # The scope as the machine really is, whatever a later run can read.
    cleaned = model.cleaned_directory(start, prefix.drive_c)
    excluded = _excluded(prefix, cleaned)
    files_before = snapshot.files(prefix.drive_c, excluded)

    bound = model.bound_ms(machine)
    readings = []

    def between():
        readings.append(_Reading(prefix, plan, cleaned))
        layout.release(prefix, plan)

    runs = engine.run(prefix, machine, bound / 1000.0 + 30, between,
                      layout.SWITCHES[machine["switches"]])
    outcome.statuses = [status for status, _ in runs]
    beside = oracle.bystanders(prefix, machine)
    final = _Reading(prefix, plan, cleaned)
    readings.append(final)
    files_after = snapshot.files(prefix.drive_c, excluded)

    reports = oracle.read_reports(prefix.drive_c)
    done = [lines for _, lines in reports if oracle.finished(lines)]
    failures = outcome.failures
    wanted_reports = len(runs) + (machine["runs"] == "killed_then_rerun")
    if len(reports) != wanted_reports or len(done) != len(runs):
        failures.append("reports: %d written, %d finished, for %d runs" %
                        (len(reports), len(done), len(runs)))
    failures += oracle.check_report_place(machine, reports, prefix.drive_c)
    known = model.known_variants(machine)
    commands = []
    outcomes = []
    found = start
    mode = machine["mode"]
    index = -1  # among the runs that acted
    for lines in done:
        if oracle.held_off(lines):  # it did nothing: its status and end
            outcomes.append("held off")
            failures += oracle.check_closing(lines, "held off", machine)
            continue
        index += 1
        # Each run against the machine as it found it and as it left it:
        # one that waited for another found what the other left.
        reading = readings[min(index, len(readings) - 1)]
        if oracle.waited(lines) or index > 0:
            found = model.Start(readings[0].keys if len(readings) > 1
                                else final.keys)
        launches = model.launches(found, machine)
        if launches:
            commands.append(model.uninstaller_command(plan.windows_dir,
                                                      found.path_read))
        found_cleaned = model.cleaned_directory(found, prefix.drive_c)
        parts = model.remains(found, reading.after, found_cleaned, launches,
                              mode)
        wrong, faults = oracle.check_last_lines(lines, parts, known)
        failures += wrong
        outcome.known += faults
        failures += oracle.check_never_complete(
            lines, reading.after, reading.remaining, mode)
        if found_cleaned:
            failures += oracle.check_kept_named(plan, lines,
                                                reading.remaining)
        failures += oracle.check_path_kept(reading.after, found, parts)
        failures += oracle.check_window_lines(lines, machine)
        failures += oracle.check_system_folder(lines, found)
        verdict = model.verdict(found, parts)
        outcomes.append(verdict)
        failures += oracle.check_closing(lines, verdict, machine)
        outcome.result = model.result_line(parts)[len("Result: "):]
    failures += oracle.check_outside(files_before, files_after, keys_before,
                                     final.keys, beside)
    released = machine["runs"] == "rerun_after_release"
    must_keep = plan.must_keep_once_released() if released else \
        plan.must_keep
    failures += oracle.check_scope(must_keep, final.remaining,
                                   cleaned is not None and
                                   plan.install_dir is not None)
    wrong, faults = oracle.check_launches(
        _wait_for_launches(prefix, len(commands)), commands,
        model.known_launches(machine))
    failures += wrong
    outcome.known += faults
    failures += oracle.check_runs(runs, outcomes, machine, bound)
    layout.release(prefix, plan)


def print_outcome(outcome, out=sys.stdout):
    verdict = "FAIL" if outcome.failures else \
        "known fault" if outcome.known else "ok"
    out.write("%s seed %s (%.1f s): %s\n" % (
        verdict, outcome.seed, outcome.seconds,
        axes.describe(outcome.machine)))
    for fault in sorted(set(outcome.known)):
        out.write("    known fault: %s\n" % fault)
    for failure in outcome.failures:
        out.write("    " + failure.replace("\n", "\n    ") + "\n")
    if outcome.failures:
        out.write("    replay: %s\n" % replay_command(outcome))
    out.flush()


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
            print_outcome(outcome, out)
    print_table(outcomes, time.monotonic() - started, workers, out)
    return outcomes


def print_table(outcomes, seconds, workers, out=sys.stdout):
    def block(title, counter):
        out.write("%s:\n" % title)
        for key, count in sorted(counter.items(), key=lambda kv: -kv[1]):
            out.write("  %5d  %s\n" % (count, key))

    out.write("\n%d machines in %.0f s, %d at a time\n" %
              (len(outcomes), seconds, workers))
    block("outcomes by kind (the last run's Result, from the machine)",
          collections.Counter(o.result.split(":", 1)[0] for o in outcomes))
    block("what remained, by part", collections.Counter(
        part for o in outcomes if ": " in o.result
        for part in o.result.split(": ", 1)[1].replace(
            "; goes at the restart: ", ", ").split(", ")))
    block("exit statuses (one per run)", collections.Counter(
        str(s) for o in outcomes for s in o.statuses))
    checks = collections.Counter(
        f.split(":", 1)[0] for o in outcomes for f in o.failures
        if not f.startswith("Traceback"))
    block("oracle failures by check", checks or {"none": 0})
    block("machines with a known fault, by fault", collections.Counter(
        fault for o in outcomes for fault in set(o.known)) or {"none": 0})
    failed = [o for o in outcomes if o.failures]
    out.write("machines failed: %d%s\n" % (len(failed), "".join(
        "\n  seed %s" % o.seed for o in failed)))
    times = sorted(o.seconds for o in outcomes)
    if times:
        out.write("time per machine: min %.1f s, median %.1f s, max %.1f s\n"
                  % (times[0], statistics.median(times), times[-1]))
    out.flush()
