"""The checks of one rehearsed machine, each read from the machine by the
rehearsal itself; the report is only what is checked against it. Each
check returns its failures as lines, named after the check."""

import glob
import ntpath
import os

from ..run_report import HEADER_LINES, file_text, split_lines
from . import layout, model, snapshot

REPORT_PATTERN = "UninstallAgent-*.log"


def log_directory(drive_c):
    """The Unix directory /LOG names."""
    return os.path.join(drive_c, *ntpath.dirname(layout.LOG_PATH)[3:]
                        .split("\\"))


def report_files(drive_c):
    """The run reports in the accounts' and the system's temporary
    directories and where /LOG asks, oldest first."""
    found = glob.glob(os.path.join(drive_c, "users", "*", "Temp",
                                   REPORT_PATTERN))
    found += glob.glob(os.path.join(drive_c, "windows", "temp",
                                    REPORT_PATTERN))
    # The summary files beside them are not reports.
    found += glob.glob(os.path.join(log_directory(drive_c), "*.log"))
    return sorted(found, key=os.path.getmtime)


def report_place(path, drive_c):
    """The Windows path of a report file found."""
    return "C:\\" + os.path.relpath(path, drive_c).replace(os.sep, "\\")


def check_report_place(machine, reports, drive_c):
    """Each report is where the switches ask, and its header says where
    it is and what became of the path /LOG asked for: one report at the
    path asked, the others beside it under new names."""
    failures = []
    switches = machine["switches"]
    at_asked = 0
    for index, (path, lines) in enumerate(reports):
        place = report_place(path, drive_c)
        header = last(lines[:HEADER_LINES], "Report: ")
        if switches == "log":
            asked = layout.LOG_PATH
            first = place.lower() == asked.lower()
            at_asked += first
            wanted = place + (" (as /LOG asked)" if first else
                              " (/LOG asked for %s, a name already taken)"
                              % asked)
            where_ok = ntpath.dirname(place).lower() == \
                ntpath.dirname(asked).lower()
        elif switches == "log_missing_dir":
            asked = layout.MISSING_LOG_PATH
            wanted = place + " (/LOG asked for %s, not used: " % asked
            where_ok = "\\temp\\" in place.lower()
        else:
            wanted, where_ok = place, "\\temp\\" in place.lower()
        if header is None or not (header == "Report: " + wanted or (
                switches == "log_missing_dir" and
                header.startswith("Report: " + wanted) and
                header.endswith(")"))):
            failures.append("report: a report's header %r, its place %s" %
                            (header, place))
        if not where_ok:
            failures.append("report: a report at %s" % place)
    if switches == "log" and reports and at_asked != 1:
        failures.append("report: %d reports at the path /LOG asked" %
                        at_asked)
    if switches == "log_missing_dir" and os.path.exists(os.path.join(
            drive_c, ntpath.dirname(layout.MISSING_LOG_PATH)[3:])):
        failures.append("report: the missing /LOG directory was created")
    return failures


def read_reports(drive_c):
    """[(path, lines)] with each line's time stripped."""
    return [(path, split_lines(file_text(path))[0])
            for path in report_files(drive_c)]


def finished(lines):
    return bool(lines) and lines[-1].startswith("Finished: ")


def waited(lines):
    return any(line.startswith("Single run: another run held")
               for line in lines)


def held_off(lines):
    """Whether another run held the machine past the bound: the run did
    nothing."""
    return any(line.startswith("Single run: waited ") and
               line.endswith("; nothing done") for line in lines)


def last(lines, start):
    found = [line for line in lines if line.startswith(start)]
    return found[-1] if found else None


def check_outside(files_before, files_after, keys_before, keys_after,
                  bystanders):
    """Nothing outside the agent's scope changed: files, registry,
    services and windows laid out beside it."""
    failures = []
    for change in snapshot.file_changes(files_before, files_after):
        if change.startswith("file added: ") and (
                os.path.basename(change).startswith("UninstallAgent-") or
                ntpath.dirname(change[len("file added: "):]).lower() ==
                log_directory("").lower()):
            continue  # a run report or its summary file, in a temporary
            # directory or at /LOG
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
            # The directory's own text may hold " (": the reason starts
            # after it.
            below = entry[len(directory) + 1:] if entry.lower().startswith(
                directory.lower() + "\\") else entry
            shown, _, reason = below.partition(" (")
            relative = ntpath.normpath(shown).replace("\\", "/")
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
    found = (model.comparable(last(lines, "Remains: ")),
             last(lines, "Result: "))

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


def check_closing(lines, outcome, machine):
    """The report's last lines: the event log entry for the outcome, the
    exit status the mode and the outcome call for, with its reason, and
    the closing line."""
    wanted = model.closing_lines(outcome, machine)
    closing = lines[-len(wanted):]
    if len(closing) == len(wanted) and closing[0] == wanted[0] and \
            closing[1].startswith(wanted[1]) and closing[1].endswith(")") \
            and len(closing[1]) > len(wanted[1]) + 1 and \
            all(line.startswith(start)
                for line, start in zip(closing[2:], wanted[2:])):
        return []
    return ["closing: %r, the machine calls for %r" % (closing, wanted)]


def check_window_lines(lines, machine):
    """From a service, no line says the administration window is none
    open or closed: it could not look."""
    if machine["mode"] != "service":
        return []
    return ["window: from a service: " + line for line in lines
            if "none open" in line or "administration window closed" in line]


def check_never_complete(lines, after, ground_remaining, mode):
    """No run says complete while anything of the agent remains."""
    remains = model.agent_remains(after, ground_remaining, mode)
    if last(lines, "Result: ") == "Result: complete" and remains:
        return ["never complete: said complete while these remain: " +
                ", ".join(remains)]
    return []


def check_system_folder(lines, start):
    """A system folder as the install path the run read: the skipped line
    names it."""
    path = start.path_read
    if not model.system_folder(path):
        return []
    wanted = "Install directory cleanup: skipped: %s is %s, a folder of " \
        "the system" % (path, model.system_folder(path))
    skipped = [line for line in lines
               if line.startswith("Install directory cleanup: ")]
    if skipped != [wanted]:
        return ["system folder: %r, the machine calls for %r" %
                (skipped, wanted)]
    return []


def check_path_kept(after, start, parts):
    """Where the run kept the install path, the tree holds it and the
    keys above it, and nothing else but what it could not remove."""
    named = [part for part in parts if part.name and
             part.name.startswith("registry install path")]
    if named and not after.only_path_kept(start.view):
        return ["path kept: the tree holds more than the install path"]
    return []


def check_launches(recorded, expected_commands, known=None):
    """The outside uninstaller started once per machine however many
    runs, on the command line the machine calls for; (failures, known
    faults found instead). expected_commands: the command line of each
    run that read an install path."""
    launched = [text for text in recorded if text.startswith("launched")]
    wanted = ["launched console=0 " + command
              for command in expected_commands[:1]]
    if launched == wanted:
        return [], []
    each = ["launched console=0 " + command for command in expected_commands]
    if known and launched == each:
        return [], [known]
    return ["uninstaller: started %r, machine calls for %r" %
            (launched, wanted)], []


def check_runs(runs, outcomes, machine, bound):
    """Each run ended by itself within its bound, with the status its mode
    and outcome call for. Two started at once are held to the outcomes
    in either order: which of them the machine lets go first is its
    choice."""
    failures = []
    wanted = [model.exit_status(outcome, machine) for outcome in outcomes]
    statuses = [status for status, _ in runs]
    if machine["runs"] == "two_at_once" and None not in statuses and \
            sorted(statuses) == sorted(wanted):
        wanted = statuses
    for index, (status, length) in enumerate(runs):
        expected = wanted[index] if index < len(wanted) else None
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
