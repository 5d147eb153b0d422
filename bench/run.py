#!/usr/bin/env python3
"""Benchmarks, measured side by side in one run:

- tree removal: one generated tree (20,000 files in 400 directories under
  LOG) removed in the same Wine prefix by the program's tree removal, by
  `cmd /c rmdir /s /q`, and by the platform floor (one delete per file and
  one removal per directory from a list, no enumeration), the program and
  the floor back to back and each first in every other round, their ratio
  the median of the rounds' ratios; native `rm -rf` on the same tree and
  the cost per entry on the fake machine for scale;
  then a tree ten times larger (200,000 files in 4,000 directories)
  removed by the program and by the floor (`rmdir` would take many
  minutes there, and says nothing the smaller tree does not);
- service removal latency: a service announcing a 30 s wait hint that stops
  after 200 ms, from the stop request to the service being gone, beside the
  service's own stop and a whole-hint sleep;
- whole runs against the test services (stopping at once, with rising
  checkpoints, with a long hint): the launch after the service's own stop
  and the whole run, each beyond the service's stop and the fixed pause;
- whole run: the program on the demonstration footprint, and how much of it
  is the fixed 2000 ms pause;
- run report: the time to produce the report of a typical run (created new
  in the temporary directory, written line by line, closed), against the
  tree removal's time; and the time the real program spends on its report
  in whole runs on the demonstration footprint, without and with the
  20,000-file tree in its LOG (every call of the report's own areas and of
  its reads of what remains timed inside the program), against the tree
  removal.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

import make_tree  # beside this script
from winekit import agent, demo_footprint, harness, wine_base

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ROUNDS = 3
TREE_ROUNDS = 5  # the 20,000-file tree's rounds
REPORT_ROUNDS = 9
RUN_REPORT_ROUNDS = 3
TREE_ROUNDS = 5  # the 20,000-file tree's rounds
TIMED_PROGRAM = "bench/bench_run_report.exe"
TIMING_FILE = r"C:\records\timing"
REPORT_MAX_MS = 50
REPORT_MAX_SHARE = 0.05
PAUSE_MS = 2000
# The larger tree: ten times the directories at the top of LOG.
LARGE_TOP = 10 * make_tree.TOP
FULL_HINT_MS = agent.LONG_HINT_MS
PARTS = ("tree", "service", "runs", "demo", "report")
# The test services the whole runs are timed against; the rising checkpoints
# over a 5 s stop, as measured before (the tests' own stand-in stops in 12 s
# now, with a longer hint).
RISING_OVER_5_S = ["--stop-ms", "5000", "--hint-ms", str(agent.RISING_HINT_MS),
                   "--checkpoint-ms", "250"]
SERVICES = [("stops at once", agent.STOPS_AT_ONCE),
            ("rising checkpoints", RISING_OVER_5_S),
            ("long hint, quick stop", agent.LONG_HINT_QUICK_STOP)]


def install_bench_programs(prefix, build):
    for name in ("bench_tree_removal", "bench_delete_floor",
                 "bench_service_latency", "bench_report_cost"):
        shutil.copy(os.path.join(build, "bench", name + ".exe"),
                    prefix.unix("C:\\" + name + ".exe"))


def timed_ms(run):
    started = time.monotonic()
    run()
    return (time.monotonic() - started) * 1000


def checked(output, what):
    if output.status != 0:
        raise SystemExit("%s failed (%d): %s" % (what, output.status,
                                                  output.stderr[-500:]))
    return float(output.stdout.strip().splitlines()[-1])


def tree_round(prefix, index, top):
    """One round: fresh copies of the tree (top directories at the top of
    LOG), one per remover; rmdir only with the smaller tree (None
    otherwise)."""
    removers = ("program", "floor", "rmdir") if top == make_tree.TOP \
        else ("program", "floor")
    trees = {}
    for name in removers:
        windows = "C:\\bench%d%s%d" % (index, name, top)
        unix = prefix.unix(windows)
        make_tree.build(unix, windows, unix + ".list", top)
        trees[name] = (windows, unix)
    subprocess.run(["sync"], check=True)
    runs = {
        "program": lambda: checked(prefix.wine(
            ["C:\\bench_tree_removal.exe", trees["program"][0] + "\\LOG"],
            timeout=1200), "tree removal"),
        "floor": lambda: checked(prefix.wine(
            ["C:\\bench_delete_floor.exe",
             prefix.windows_unix_list(trees["floor"])],
            timeout=1200), "floor"),
    }
    # Each goes first in every other round, so that neither always meets
    # the machine as the other left it.
    order = ("program", "floor") if index % 2 == 0 else ("floor", "program")
    times = {}
    for name in order:
        times[name] = runs[name]()
        subprocess.run(["sync"], check=True)
    program, floor = times["program"], times["floor"]
    rmdir = None
    if "rmdir" in trees:
        startup = timed_ms(lambda: prefix.wine(["cmd", "/c", "rem"]))
        rmdir = timed_ms(lambda: prefix.wine(
            ["cmd", "/c", "rmdir", "/s", "/q", trees["rmdir"][0] + "\\LOG"],
            timeout=900)) - startup
    for name, (_, unix) in trees.items():
        if os.path.exists(os.path.join(unix, "LOG")):
            raise SystemExit(name + " left the tree behind")
        shutil.rmtree(unix, ignore_errors=True)
    return program, floor, rmdir


def native_rm_ms(work):
    unix = os.path.join(work, "native-tree")
    shutil.rmtree(unix, ignore_errors=True)
    make_tree.build(unix, "C:\\unused", unix + ".list")
    subprocess.run(["sync"], check=True)
    return timed_ms(lambda: subprocess.run(
        ["rm", "-rf", os.path.join(unix, "LOG")], check=True))


def fake_ns_per_entry(native_build):
    program = os.path.join(native_build, "bench", "bench_fake_tree_cost")
    if not os.path.exists(program):
        return None
    return float(subprocess.run([program], capture_output=True, text=True,
                                check=True).stdout)


def tree_removal(build, native_build):
    """Both tree sizes; returns the larger of the two (a)/(c) ratios and
    the smaller tree's removal time."""
    with harness.Prefix("bench-tree") as prefix:
        install_bench_programs(prefix, build)
        prefix.windows_unix_list = lambda t: t[0] + ".list"
        small = [tree_round(prefix, i, make_tree.TOP)
                 for i in range(TREE_ROUNDS)]
        large = [tree_round(prefix, i, LARGE_TOP) for i in range(ROUNDS)]
    program, floor, rmdir = (statistics.median(r[i] for r in small)
                             for i in range(3))
    # The ratio to the floor is taken in each round, the two removals run
    # back to back, then the median of the rounds': a busy spell on the
    # machine then weighs on both sides of one ratio.
    ratio = statistics.median(r[0] / r[1] for r in small)
    large_ratio = statistics.median(r[0] / r[1] for r in large)
    native = statistics.median(native_rm_ms(wine_base.work_dir())
                               for _ in range(ROUNDS))
    entries = 20000 + 401
    print("Tree removal: 20,000 files in 401 directories, median of %d"
          % TREE_ROUNDS)
    print("  (a) program's tree removal   %8.0f ms  (%.0f us per entry)"
          % (program, 1000 * program / entries))
    print("  (b) cmd /c rmdir /s /q       %8.0f ms" % rmdir)
    print("  (c) platform floor           %8.0f ms" % floor)
    print("      native rm -rf            %8.0f ms" % native)
    ns = fake_ns_per_entry(native_build)
    if ns is not None:
        print("      fake machine             %8.1f us per entry "
              "(sanitized build, every call logged)" % (ns / 1000))
    print("  (a)/(b) = %.2f   (a)/(c) = %.2f (per round: %s)   "
          "(a)/native = %.1f"
          % (program / rmdir, ratio,
             " ".join("%.2f" % (r[0] / r[1]) for r in small),
             program / native))
    large_program, large_floor = (statistics.median(r[i] for r in large)
                                  for i in range(2))
    large_entries = 200000 + 4001
    print("Tree removal: 200,000 files in 4,001 directories, median of %d"
          % ROUNDS)
    print("  (a) program's tree removal   %8.0f ms  (%.0f us per entry)"
          % (large_program, 1000 * large_program / large_entries))
    print("  (c) platform floor           %8.0f ms" % large_floor)
    print("  (a)/(c) = %.2f (per round: %s)"
          % (large_ratio, " ".join("%.2f" % (r[0] / r[1]) for r in large)))
    return max(ratio, large_ratio), program


def service_latency(build):
    with harness.Prefix("bench-service") as prefix:
        install_bench_programs(prefix, build)
        agent.install_service(prefix, agent.LONG_HINT_QUICK_STOP)
        latency = checked(prefix.wine(["C:\\bench_service_latency.exe",
                                       agent.SERVICE_NAME], timeout=120),
                          "service latency")
        events = agent.service_events(prefix)
    real_stop = events["stopped"] - events["stop-requested"]
    print("Service removal: a 30 s wait hint, stopped after 200 ms")
    print("  stop request to service gone  %6.0f ms   (the service's own "
          "stop: %d ms; a full-hint sleep: %d ms, %.0fx longer)" %
          (latency, real_stop, FULL_HINT_MS, FULL_HINT_MS / latency))
    return latency


def service_run(behaviour, index):
    """One whole run against a test service and the admin window, as the
    service tests lay them out: (real stop, launch after the stop, run)."""
    with harness.Prefix("bench-run-%d" % index) as prefix:
        agent.install_registry(prefix)
        agent.install_service(prefix, behaviour)
        agent.start_admin_window(prefix)
        run = prefix.run_program(timeout=120)
        if run.status != 1:
            raise SystemExit("the program ended with %d" % run.status)
        launched, _ = prefix.wait_for_record(prefix.uninst_record,
                                             "launched")
        events = agent.service_events(prefix)
    stopped = events["stopped"]
    return (stopped - events["stop-requested"], launched - stopped,
            run.duration_ms)


def service_runs():
    print("Whole runs against the test services, median of %d, beside the "
          "service's own stop and the %d ms pause" % (ROUNDS, PAUSE_MS))
    print("  %-22s %9s   %-26s %s" % ("service", "real stop",
                                      "stop to launch (- pause)",
                                      "whole run (- stop - pause)"))
    index = 0
    for name, behaviour in SERVICES:
        rounds = []
        for _ in range(ROUNDS):
            rounds.append(service_run(behaviour, index))
            index += 1
        stop, launch, whole = (statistics.median(r[i] for r in rounds)
                               for i in range(3))
        print("  %-22s %6.0f ms   %7.0f ms (%5.0f ms)        %7.0f ms (%5.0f "
              "ms)" % (name, stop, launch, launch - PAUSE_MS, whole,
                       whole - stop - PAUSE_MS))


def whole_run():
    with harness.Prefix("bench-whole") as prefix:
        demo_footprint.lay_out(prefix)
        run = prefix.run_program(timeout=120)
        if run.status != 1:
            raise SystemExit("the program ended with %d" % run.status)
    print("Whole run on the demonstration footprint (service stopping "
          "through stop-pending for 2.5 s)")
    print("  %d ms, of which %d ms (%.0f%%) is the fixed pause" %
          (run.duration_ms, PAUSE_MS, 100.0 * PAUSE_MS / run.duration_ms))


def fake_report_us(native_build):
    program = os.path.join(native_build, "bench", "bench_fake_report_cost")
    if not os.path.exists(program):
        return None
    return float(subprocess.run([program], capture_output=True, text=True,
                                check=True).stdout)


def report_cost(build, native_build, tree_ms):
    """The typical report, produced REPORT_ROUNDS times in one prefix."""
    times = []
    with harness.Prefix("bench-report") as prefix:
        install_bench_programs(prefix, build)
        for _ in range(REPORT_ROUNDS):
            output = prefix.wine(["C:\\bench_report_cost.exe"], timeout=120)
            times.append(checked(output, "report"))
        lines, size = output.stdout.split()[:2]
    ms = statistics.median(times)
    print("Run report: a typical run's report (%s lines, %s bytes), "
          "median of %d" % (lines, size, REPORT_ROUNDS))
    print("  created, written line by line, closed  %6.2f ms   "
          "(%.2f%% of the tree removal (a))" % (ms, 100.0 * ms / tree_ms))
    us = fake_report_us(native_build)
    if us is not None:
        print("  on the fake machine                    %6.2f ms   "
              "(sanitized build, every call logged)" % (us / 1000))
    return ms


def timed_run(with_tree):
    """One whole run of the program with its report timed; returns the
    report's milliseconds and calls, the cleanup's and the run's
    milliseconds."""
    with harness.Prefix("bench-run-report", program=TIMED_PROGRAM) as prefix:
        demo_footprint.lay_out(prefix)
        if with_tree:
            install = prefix.unix(agent.INSTALL_DIR)
            make_tree.build(install, agent.INSTALL_DIR,
                            os.path.join(prefix.root, "tree.list"))
            subprocess.run(["sync"], check=True)
        prefix.env["BENCH_TIMING"] = TIMING_FILE
        run = prefix.run_program(timeout=300)
        if run.status != 1:
            raise SystemExit("the timed program ended with %d" % run.status)
        if with_tree and os.path.exists(os.path.join(prefix.unix(
                agent.INSTALL_DIR), "LOG")):
            raise SystemExit("the timed program left the tree behind")
        timing = prefix.lines(TIMING_FILE)
        if not timing:
            raise SystemExit("the timed program wrote no timing")
        return [float(field) for field in timing[0].split()]


def run_report_cost(tree_ms):
    """The report's share of whole runs, median of RUN_REPORT_ROUNDS."""
    figures = {}
    for with_tree in (False, True):
        rounds = [timed_run(with_tree) for _ in range(RUN_REPORT_ROUNDS)]
        figures[with_tree] = [statistics.median(r[i] for r in rounds)
                              for i in range(len(rounds[0]))]
    print("Run report in whole runs of the program (its report's calls and "
          "its reads of what remains timed inside it), median of %d"
          % RUN_REPORT_ROUNDS)
    ok = True
    for with_tree, what in ((False, "demonstration footprint"),
                            (True, "with the 20,000-file tree in LOG")):
        report, calls, cleanup, run, new_file, facts, remains = \
            figures[with_tree]
        # The tree removal it is held against: the 20,000-file tree's.
        against = cleanup if with_tree else tree_ms
        print("  %-33s %6.2f ms in %d calls (file %.2f, facts %.2f, "
              "remains %.2f); %.2f%% of the tree removal (%.0f ms); whole "
              "run %.0f ms" % (what, report, calls, new_file, facts, remains,
                               100.0 * report / against, against, run))
        ok = ok and report < REPORT_MAX_MS and \
            report < REPORT_MAX_SHARE * against
    return ok


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--native-build-dir", required=True)
    parser.add_argument("parts", nargs="*", choices=PARTS,
                        help="what to measure (default: everything)")
    args = parser.parse_args()
    parts = args.parts or PARTS
    wine_base.set_build_dir(args.build_dir)
    ok = True
    targets = []
    tree_ms = None
    if "tree" in parts:
        ratio, tree_ms = tree_removal(args.build_dir, args.native_build_dir)
        targets.append("(a)/(c) <= 1.3 %s" %
                       ("met" if ratio <= 1.3 else "MISSED"))
        ok = ok and ratio <= 1.3
    if "service" in parts:
        latency = service_latency(args.build_dir)
        targets.append("service latency < 1 s %s" %
                       ("met" if latency < 1000 else "MISSED"))
        ok = ok and latency < 1000
    if "runs" in parts:
        service_runs()
    if "demo" in parts:
        whole_run()
    if "report" in parts and tree_ms is not None:
        report_ms = report_cost(args.build_dir, args.native_build_dir, tree_ms)
        runs_ok = run_report_cost(tree_ms)
        report_ok = (report_ms < REPORT_MAX_MS and
                     report_ms < REPORT_MAX_SHARE * tree_ms and runs_ok)
        targets.append("report < %d ms and < %d%% of (a) %s" % (
            REPORT_MAX_MS, 100 * REPORT_MAX_SHARE,
            "met" if report_ok else "MISSED"))
        ok = ok and report_ok
    if targets:
        print("\nTargets: " + "; ".join(targets))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
