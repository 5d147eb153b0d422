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
    def __init__(self, seed, machine):
        self.seed = seed
        self.machine = machine
        self.failures = []
        self.statuses = []
        self.result = "none"
        self.seconds = 0.0


def replay_command(seed):
    return ("PYTHONPATH=%s python3 -m winekit.fleet --build-dir %s replay %s"
            % (os.path.dirname(os.path.dirname(os.path.dirname(
                os.path.abspath(__file__)))), wine_base.build_dir(), seed))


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
        if len(launched) >= count and (count or time.monotonic() > deadline):
            return recorded
        if time.monotonic() > deadline:
            return recorded
        time.sleep(0.05)


def rehearse(seed, quick=False, keep=False):
    """Rehearses the machine of this seed; returns its Outcome."""
    machine = axes.draw(seed, quick=quick)
    outcome = Outcome(seed, machine)
    started = time.monotonic()
    try:
        with harness.Prefix("fleet-%s" % seed) as prefix:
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


def _rehearse_in(prefix, machine, outcome):
    plan = layout.lay_out(prefix, machine)
    keys_before = snapshot.registry(prefix)
    start = model.Start(keys_before)
    cleaned = model.cleaned_directory(start, prefix.drive_c)
    excluded = _excluded(prefix, cleaned)
    files_before = snapshot.files(prefix.drive_c, excluded)

    bound = model.bound_ms(machine)
    runs = engine.run(prefix, machine, bound / 1000.0 + 30)
    outcome.statuses = [status for status, _ in runs]

    remaining = model.scope_entries(cleaned) if cleaned else set()
    after_service = engine.service_state(prefix)
    window = oracle.agent_window_open(prefix, plan)
    beside = oracle.bystanders(prefix, machine)
    keys_after = snapshot.registry(prefix)
    files_after = snapshot.files(prefix.drive_c, excluded)
    after = model.After(keys_after, after_service, window, remaining)

    reports = oracle.read_reports(prefix.drive_c)
    done = [lines for _, lines in reports if oracle.finished(lines)]
    failures = outcome.failures
    wanted_reports = len(runs) + (machine["runs"] == "killed_then_rerun")
    if len(reports) != wanted_reports or len(done) != len(runs):
        failures.append("reports: %d written, %d finished, for %d runs" %
                        (len(reports), len(done), len(runs)))
    # Each finished run against the machine as it found it: the first from
    # the registry before, one that waited for another from the registry
    # after (the other had done its work).
    commands = []
    for lines in done:
        found = model.Start(keys_after) if oracle.waited(lines) else start
        launches = model.launches(found, machine)
        if launches:
            commands.append(model.uninstaller_command(plan.windows_dir,
                                                      found.path_read))
        parts = model.remains(found, after, model.cleaned_directory(
            found, prefix.drive_c), launches)
        failures += oracle.check_last_lines(lines, parts)
        if not oracle.waited(lines) and cleaned:
            failures += oracle.check_kept_named(plan, lines, remaining)
        outcome.result = model.result_line(parts).split(":", 2)[1].strip()
    failures += oracle.check_outside(files_before, files_after, keys_before,
                                     keys_after, beside)
    failures += oracle.check_scope(plan, remaining, cleaned is not None and
                                   plan.install_dir is not None)
    failures += oracle.check_launches(
        _wait_for_launches(prefix, len(commands)), commands)
    failures += oracle.check_runs(runs, machine["mode"], bound)
    layout.release(prefix)


def print_outcome(outcome, out=sys.stdout):
    verdict = "FAIL" if outcome.failures else "ok"
    out.write("%s seed %s (%.1f s): %s\n" % (
        verdict, outcome.seed, outcome.seconds,
        axes.describe(outcome.machine)))
    for failure in outcome.failures:
        out.write("    " + failure.replace("\n", "\n    ") + "\n")
    if outcome.failures:
        out.write("    replay: %s\n" % replay_command(outcome.seed))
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
    block("outcomes by kind", collections.Counter(
        o.result for o in outcomes))
    block("exit statuses (one per run)", collections.Counter(
        str(s) for o in outcomes for s in o.statuses))
    checks = collections.Counter(
        f.split(":", 1)[0] for o in outcomes for f in o.failures
        if not f.startswith("Traceback"))
    block("oracle failures by check", checks or {"none": 0})
    failed = [o for o in outcomes if o.failures]
    out.write("machines failed: %d%s\n" % (len(failed), "".join(
        "\n  seed %s" % o.seed for o in failed)))
    times = sorted(o.seconds for o in outcomes)
    if times:
        out.write("time per machine: min %.1f s, median %.1f s, max %.1f s\n"
                  % (times[0], statistics.median(times), times[-1]))
    out.flush()
