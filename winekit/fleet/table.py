"""A rehearsed machine's lines, and a fleet's table: the outcomes by the
machines' truth (what the rules call for after the last run), the whole
statuses with what a desktop parent read of them, the failures by check
and the axis values the failed machines share."""

import collections
import statistics
import sys

from . import axes, model, rules


def verdict(outcome):
    if outcome.failures:
        return "FAIL"
    return "awaits the program's changes" if outcome.pending else "ok"


def print_outcome(outcome, replay, out=sys.stdout):
    out.write("%s %s (%.1f s): %s\n" % (
        verdict(outcome), outcome.seed, outcome.seconds,
        axes.describe(outcome.machine)))
    for rule in sorted(outcome.awaits):
        out.write("    awaits: %s (%s)\n" % (rule, rules.PENDING[rule]))
    for failure in outcome.failures:
        out.write("    " + failure.replace("\n", "\n    ") + "\n")
    for failure in outcome.pending:  # fails only on the pending rules
        out.write("    (awaits) " + failure + "\n")
    if outcome.failures or outcome.pending:
        out.write("    replay: %s\n" % replay)
    out.flush()


def shared_values(machines):
    """The axis values every one of the machines holds that are not the
    plain case, or, for one machine, none (a single machine shares all)."""
    if len(machines) < 2:
        return []
    plain = {name: values[0][0] for name, values in axes.AXES}
    return ["%s=%s" % (name, machines[0][name]) for name in axes.AXIS_NAMES
            if machines[0][name] != plain[name] and
            all(m[name] == machines[0][name] for m in machines)]


def print_table(outcomes, seconds, workers, out=sys.stdout):
    def block(title, counter):
        out.write("%s:\n" % title)
        for key, count in sorted(counter.items(), key=lambda kv: -kv[1]):
            out.write("  %5d  %s\n" % (count, key))

    out.write("\n%d machines in %.0f s, %d at a time\n" %
              (len(outcomes), seconds, workers))
    block("outcomes by kind (the last run's, as the rules call for it from "
          "the machine)", collections.Counter(o.truth for o in outcomes))
    block("the last report's Result where it differs from the machine's "
          "outcome", collections.Counter(
              "%s, said %s" % (o.truth, o.result.split(":", 2)[1].strip()
                               if ":" in o.result else o.result)
              for o in outcomes if _said(o) != o.truth) or {"none": 0})
    block("what remained, by part (the last report's Result line)",
          collections.Counter(
              part for o in outcomes if o.result.count(": ") > 1
              for part in o.result.split(": ", 2)[2].replace(
                  "; goes at the restart: ", ", ").split(", ")))
    block("exit statuses the machines call for, whole (one per run; where "
          "a desktop parent read it, the status modulo 256 it read)",
          collections.Counter(
              model.shown_status(status, mode) for o in outcomes
              for status, mode in o.statuses))
    checks = collections.Counter(
        f.split(":", 1)[0] for o in outcomes for f in o.failures
        if not f.startswith("Traceback"))
    block("oracle failures by check", checks or {"none": 0})
    block("machines awaiting the program's changes, by rule",
          collections.Counter(rule for o in outcomes for rule in o.awaits)
          or {"none": 0})
    failed = [o for o in outcomes if o.failures]
    out.write("machines failed: %d%s\n" % (len(failed), "".join(
        "\n  %s" % o.seed for o in failed)))
    if failed:
        out.write("values the failed machines share: %s\n" % (
            ", ".join(shared_values([o.machine for o in failed])) or
            "none"))
    times = sorted(o.seconds for o in outcomes)
    if times:
        out.write("time per machine: min %.1f s, median %.1f s, max %.1f s\n"
                  % (times[0], statistics.median(times), times[-1]))
    out.flush()


def _said(outcome):
    """The outcome the last report's Result line gives."""
    result = outcome.result
    if result.startswith("Result: incomplete"):
        return "incomplete"
    if result.startswith("Result: restart needed"):
        return "restart needed"
    if result == "Result: complete":
        return "nothing installed" if outcome.truth == "nothing installed" \
            else "complete"
    return "held off" if outcome.truth == "held off" else result
