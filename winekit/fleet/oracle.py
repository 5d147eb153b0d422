"""The checks of one rehearsed machine, each read from the machine by the
rehearsal itself; the report is only what is checked against it. Each
check returns its failures as lines, named after the check."""

import glob
import ntpath
import os

from ..run_report import file_text, split_lines
from . import layout, model, snapshot

REPORT_PATTERN = "UninstallAgent-*.log"


def report_files(drive_c):
    """The run reports in the accounts' and the system's temporary
    directories, oldest first."""
    found = glob.glob(os.path.join(drive_c, "users", "*", "Temp",
                                   REPORT_PATTERN))
    found += glob.glob(os.path.join(drive_c, "windows", "temp",
                                    REPORT_PATTERN))
    return sorted(found, key=os.path.getmtime)


def read_reports(drive_c):
    """[(path, lines)] with each line's time stripped."""
    return [(path, split_lines(file_text(path))[0])
            for path in report_files(drive_c)]


def finished(lines):
    return bool(lines) and lines[-1].startswith("Finished: ")


def waited(lines):
    return any(line.startswith("Single run: another run held")
               for line in lines)


def last(lines, start):
    found = [line for line in lines if line.startswith(start)]
    return found[-1] if found else None


def check_outside(files_before, files_after, keys_before, keys_after,
                  bystanders):
    """Nothing outside the agent's scope changed: files, registry,
    services and windows laid out beside it."""
    failures = []
    for change in snapshot.file_changes(files_before, files_after):
        if change.startswith("file added: ") and \
                os.path.basename(change).startswith("UninstallAgent-"):
            continue  # a run report, in a temporary directory
        failures.append("outside: " + change)
    failures += ["outside: " + change for change in
                 snapshot.registry_changes(keys_before, keys_after)]
    failures += ["outside: " + text for text in bystanders]
    return failures


def check_scope(must_keep, remaining, cleaned_by_plan):
    """What the runs had to remove is gone, and what they must keep
    stays."""
    if not cleaned_by_plan:
        return []
    failures = ["scope: should have gone: " + entry
                for entry in sorted(remaining - set(must_keep))]
    failures += ["scope: should have stayed (%s): %s" % (must_keep[e], e)
                 for e in sorted(set(must_keep) - remaining)]
    return failures


def _cleanup_sections(lines):
    """{section: (its line, [kept lines])} of the cleanup's lines."""
    sections = {}
    current = None
    inside = False
    for line in lines:
        if line.startswith("Install directory cleanup: "):
            inside = True
            continue
        if not inside:
            continue
        if line.startswith("    kept: ") and current:
            sections[current][1].append(line[len("    kept: "):])
        elif line.startswith("  "):
            name, _, text = line[2:].partition(": ")
            current = name.split(" ", 1)[0]  # LOG, DRINFO, scratch
            sections[current] = (text, [])
        else:
            break
    return sections


def section_of(entry):
    """LOG, DRINFO or scratch: where an entry in scope belongs."""
    top = entry.split("/", 1)[0]
    return top if top in model.SUBTREES else "scratch"


def check_kept_named(plan, lines, remaining):
    """Every entry the cleanup kept is named in its report with the reason
    it stayed, or counted among the ones not listed."""
    failures = []
    sections = _cleanup_sections(lines)
    directory = ntpath.normpath(plan.install_path)
    for section in ("LOG", "DRINFO", "scratch"):
        here = {e for e in remaining if section_of(e) == section}
        if section not in sections:
            failures.append("named: no %s line" % section)
            continue
        text, kept = sections[section]
        kind = plan.kinds.get(section)
        if kind == "link" and here:
            if not text.startswith("a directory link, not removed"):
                failures.append("named: %s link kept, line: %s" %
                                (section, text))
            continue
        if kind == "file" and here:
            if text != "a file, not a directory; kept":
                failures.append("named: %s file kept, line: %s" %
                                (section, text))
            continue
        listed, unlisted = set(), 0
        for entry in kept:
            if entry.startswith("... and ") and entry.endswith(" more"):
                unlisted = int(entry.split()[2])
                continue
            shown, _, reason = entry.partition(" (")
            relative = ntpath.normpath(shown)[len(directory) + 1:] \
                .replace("\\", "/")
            listed.add(relative)
            if relative not in here:
                failures.append("named: kept but gone or out of scope: " +
                                entry)
            expected = plan.must_keep.get(relative)
            if expected and not reason.startswith(expected):
                failures.append("named: %s kept as %r, not %r" % (
                    relative, reason, expected))
        if len(listed) + unlisted != len(here):
            failures.append("named: %s: %d kept on the machine, %d named "
                            "and %d counted" % (section, len(here),
                                                len(listed), unlisted))
    return failures


def check_last_lines(lines, parts, known):
    """The Remains and Result lines true against the machine; (failures,
    known faults found instead)."""
    found = (last(lines, "Remains: "), last(lines, "Result: "))

    def said(variant):
        return (model.remains_line(variant), model.result_line(variant))

    if found == said(parts):
        return [], []
    for name, says in known:
        if found == said(says(parts)):
            return [], [name]
    return ["last lines: %r, machine says %r" % (line, expected)
            for line, expected in zip(found, said(parts))
            if line != expected], []


def check_never_complete(lines, after, ground_remaining, ignore=()):
    """No run says complete while anything of the agent remains."""
    remains = [part for part in model.agent_remains(after, ground_remaining)
               if part not in ignore]
    if last(lines, "Result: ") == "Result: complete" and remains:
        return ["never complete: said complete while these remain: " +
                ", ".join(remains)]
    return []


def check_launches(recorded, expected_commands):
    """The outside uninstaller started as often as the runs had to start
    it (once per machine), on the command line the machine calls for."""
    launched = [text for text in recorded if text.startswith("launched")]
    wanted = ["launched console=0 " + command for command in expected_commands]
    if launched != wanted:
        return ["uninstaller: started %r, machine calls for %r" %
                (launched, wanted)]
    return []


def check_runs(runs, mode, bound):
    """Each run ended by itself within its bound, with the status its mode
    and outcome call for."""
    failures = []
    for index, (status, length) in enumerate(runs):
        expected = model.exit_status(mode)
        if status is None:
            failures.append("status: run %d did not end within %d ms" %
                            (index + 1, bound * (index + 1)))
        elif status != expected:
            failures.append("status: run %d exited %s, expected %s" %
                            (index + 1, status, expected))
        if length > bound * (index + 1):
            failures.append("bound: run %d took %d ms, bound %d ms" %
                            (index + 1, length, bound * (index + 1)))
    return failures


def window_open(prefix, record):
    events = [text for _, text in prefix.records(prefix.record_path(record))]
    return "ready" in events and "closed" not in events


def bystanders(prefix, machine):
    """What laid out beside the agent is no longer as it was."""
    changed = []
    if machine["bystander_service"] == "running":
        state = prefix.fixture(["svc-state", layout.BYSTANDER_SERVICE])[0]
        if state != "RUNNING":
            changed.append("service %s is %s" % (layout.BYSTANDER_SERVICE,
                                                 state))
    if machine["admin"] == "other_title" and \
            not window_open(prefix, layout.OTHER_WINDOW_RECORD):
        changed.append("window %r closed" % layout.OTHER_TITLE)
    return changed


def agent_window_open(prefix, plan):
    return plan.admin_window and window_open(prefix, layout.ADMIN_RECORD)
