"""The checks of one rehearsed machine, each read from the machine by the
rehearsal itself; the report is only what is checked against it. Each
check returns its failures as lines, named after the check."""

import glob
import ntpath
import os
import re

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
    switches = machine["log_switch"]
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


def last(lines, start):
    found = [line for line in lines if line.startswith(start)]
    return found[-1] if found else None


def check_outside(files_before, files_after, keys_before, keys_after,
                  bystanders, scheduled=None, log_taken=False):
    """Nothing outside the agent's scope changed: files, registry,
    services and windows laid out beside it; the restart's deletions
    exactly the ones the rules schedule (scheduled: their Windows paths,
    or None where nothing may be scheduled). The outside uninstaller's log
    may go where its record says it took it (log_taken)."""
    failures = []
    pending = snapshot.pending_renames(keys_after)
    if scheduled is not None:
        keys_after = snapshot.without_pending_renames(keys_after)
        unwanted = sorted({n.lower() for n in pending} ^
                          {n.lower() for n in scheduled})
        failures += ["outside: scheduled for the restart, though the rules "
                     "call for it %s: %s" % (
                         "kept" if n in {p.lower() for p in pending} else
                         "scheduled", n) for n in unwanted]
    for change in snapshot.file_changes(files_before, files_after):
        if change.startswith("file added: ") and (
                os.path.basename(change).startswith("UninstallAgent-") or
                ntpath.dirname(change[len("file added: "):]).lower() ==
                log_directory("").lower()):
            continue  # a run report or its summary file, in a temporary
            # directory or at /LOG
        if log_taken and change.startswith("file gone: ") and \
                os.path.basename(change).lower() == "deisl1.isu":
            continue  # the outside uninstaller took its log, as it records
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


def check_kept_named(plan, lines, remaining, at_restart=()):
    """Every entry the cleanup kept is named in its report with the reason
    it stayed, or counted among the ones not listed; the ones scheduled
    for the restart are not among them."""
    failures = []
    sections = _cleanup_sections(lines)
    directory = ntpath.normpath(plan.install_path)
    for section in ("LOG", "DRINFO", "scratch"):
        here = {e for e in remaining if section_of(e) == section and
                e not in at_restart}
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


def check_last_lines(lines, parts, run):
    """The Remains and Result lines the rules call for after the run."""
    failures = []
    found = model.programs_in_line(last(lines, "Remains: "))
    if found is None or not re.fullmatch(model.remains_pattern(parts), found):
        failures.append("last lines: %r, the machine calls for %r" % (
            found, model.remains_pattern(parts)))
    result = last(lines, "Result: ")
    wanted = model.result_line(run)
    if result is None or not re.fullmatch(wanted, result):
        failures.append("last lines: %r, the machine calls for %r" %
                        (result, wanted))
    return failures


def _values(keys, key):
    """A key's values, but the empty default value reg.exe gives each key
    it creates."""
    return {v for v in keys.get(key, set()) if v != '@=""'}


def check_machine(run, after, keys_before):
    """The machine after the run as the rules make it: the service gone
    or marked (in a state its behaviour allows) or refused; each view's
    agent tree gone, or exactly the install path and the keys above it
    (the value as it was) and a subkey the program does not know with its
    ancestors; the product entry gone in every view."""
    failures = []
    state = after.service_state
    allowed = model.SERVICE_STATES.get(run.machine["service"], set())
    if run.service == "gone" and state != "MISSING":
        failures.append("service: %s%s, the rules call for it gone" % (
            state, " (marked)" if after.service_marked else ""))
    elif run.service == "marked" and not (after.service_marked and
                                          state in allowed):
        failures.append("service: %s%s, the rules call for it marked for "
                        "deletion, %s" % (state, " (marked)" if
                                          after.service_marked else "",
                                          " or ".join(sorted(allowed))))
    elif run.service == "present" and (state not in allowed or
                                       after.service_marked):
        failures.append("service: %s, the rules call for it there (its "
                        "deletion refused), %s" % (state,
                                                   " or ".join(allowed)))
    for view in snapshot.VIEW_KEYS:
        wanted = run.views.get(view, set())
        have = after.tree(view)
        if have != wanted:
            failures.append("tree: %s view holds %s, the rules call for %s"
                            % (view, sorted(have) or "nothing",
                               sorted(wanted) or "nothing"))
            continue
        top = snapshot.VIEW_KEYS[view][0]
        for key in wanted:
            values = _values(after.keys, top + key)
            expected = _values(keys_before, top + key)
            if key == model.COMMON_SUBKEY:
                expected = {v for v in expected
                            if v.lower().startswith('"path"=')}
            if values != expected:
                failures.append("tree: %s%s holds %s, the rules call for %s"
                                % (view, key, sorted(values),
                                   sorted(expected)))
    if after.entry_views:
        failures.append("entry: the product entry is still in the %s view"
                        % " and ".join(after.entry_views))
    return failures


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


def check_command_line(lines, machine):
    """Arguments the program ignores are named so on its Command line
    line, and change nothing else."""
    if machine["other_arguments"] != "ignored":
        return []
    wanted = ' (ignored: %s)' % ", ".join('"%s"' % word
                                          for word in layout.IGNORED)
    line = last(lines[:HEADER_LINES], "Command line: ")
    if line is None or not line.endswith(wanted):
        return ["command line: %r, the machine calls for it to end %r" %
                (line, wanted)]
    return []


def check_window_lines(lines, machine):
    """From a service, no line says the administration window is none
    open or closed: it could not look."""
    if machine["mode"] != "service":
        return []
    return ["window: from a service: " + line for line in lines
            if "none open" in line or "administration window closed" in line]


def check_never_complete(lines, after, remaining, programs):
    """No run says complete while anything of the agent remains on the
    machine: its service, its tree or product entry in any view, anything
    in the cleanup's scope, a program running from the install
    directory."""
    found = []
    if after.service_state != "MISSING":
        found.append("service")
    if after.agent_views:
        found.append("registry tree")
    if after.entry_views:
        found.append("product entry")
    if remaining:
        found.append("%d entries in the install directory's scope" %
                     len(remaining))
    if programs:
        found.append(model.PROGRAMS_LABEL)
    if last(lines, "Result: ") == "Result: complete" and found:
        return ["never complete: said complete while these remain: " +
                ", ".join(found)]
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


def check_launches(recorded, expected_commands):
    """The outside uninstaller started as the rules call for, on the
    command line the install path calls for."""
    launched = [text for _, text in recorded if text.startswith("launched")]
    wanted = ["launched console=0 " + command for command in
              expected_commands]
    if launched == wanted:
        return []
    return ["uninstaller: started %r, the machine calls for %r" %
            (launched, wanted)]


def check_runs(runs, wanted, machine, bound, paused):
    """Each run ended by itself within its bound, with the status its mode
    and outcome call for (wanted: the whole 32-bit statuses, as a service
    reads them; a desktop parent reads them modulo 256); each run that
    started the outside uninstaller paused before it (paused: one flag a
    run), so took at least the pause. Two started at once are held to the
    statuses in either order: which of them the machine lets go first is
    its choice."""
    failures = []
    mode = machine["mode"]
    seen = [model.seen_status(status, mode) for status in wanted]
    statuses = [status for status, _ in runs]
    if machine["runs"] == "two_at_once" and None not in statuses and \
            sorted(statuses) == sorted(seen):
        seen = statuses
    for index, (status, length) in enumerate(runs):
        expected = seen[index] if index < len(seen) else None
        if status is None:
            failures.append("status: run %d did not end within %d ms" %
                            (index + 1, bound * (index + 1)))
        elif status != expected:
            failures.append("status: run %d exited %s, the machine calls "
                            "for %s" % (index + 1, model.shown_status(
                                status, mode), model.shown_status(
                                    wanted[index], mode)
                                if index < len(wanted) else None))
        if length > bound * (index + 1):
            failures.append("bound: run %d took %d ms, bound %d ms" %
                            (index + 1, length, bound * (index + 1)))
        if index < len(paused) and paused[index] and \
                length < model.PAUSE_MS:
            failures.append("pause: run %d started the outside uninstaller "
                            "after %d ms, before its %d ms pause" % (
                                index + 1, length, model.PAUSE_MS))
    return failures


def check_events(entries, reports, outcomes, drive_c):
    """Each desktop run's one Application event (its strings read from
    Wine's eventlog channel): its strings the outcome's keyword by the
    rules, the exit status and the Result (or held-off) line of the report
    it names, and the id and type of that report's outcome by the rules. entries: each run's entries; reports:
    [(path, lines)]; outcomes: {report path: outcome}."""
    failures = []
    by_place = {report_place(path, drive_c).lower(): (path, lines)
                for path, lines in reports}
    for index, found in enumerate(entries):
        if len(found) != 1:
            failures.append("event: run %d wrote %d entries" %
                            (index + 1, len(found)))
            continue
        entry = found[0]
        strings = entry.strings
        # The five values: the outcome's keyword, the exit status, the
        # version, the report's path and the Result (or held-off) line.
        place = strings[3].lower() if len(strings) == 5 else None
        path, lines = by_place.get(place, (None, None))
        if lines is None or path not in outcomes:
            failures.append("event: run %d names no report written: %r" %
                            (index + 1, strings))
            continue
        outcome = outcomes[path]
        event, kind = model.EVENTS[outcome]
        if (entry.event_id, entry.type, entry.channels) != (
                event, kind, {kind}):
            failures.append("event: run %d entry %d (%s), the outcome %s "
                            "calls for %d (%s)" % (
                                index + 1, entry.event_id, entry.type,
                                outcome, event, kind))
        exit_line = last(lines, "Exit status: ") or ""
        wanted = [model.KEYWORDS[outcome],
                  exit_line[len("Exit status: "):].split(" ", 1)[0],
                  last(lines, "Result: ") or last(lines, "Single run: ")]
        told = [strings[0], strings[1], strings[4]]
        if told != wanted:
            failures.append("event: run %d strings %r, its report and "
                            "outcome call for %r" % (index + 1, told, wanted))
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
    if machine["dependent_service"] == "running":
        state = prefix.fixture(["svc-state", layout.DEPENDENT_SERVICE])[0]
        if state != "RUNNING":
            changed.append("service %s (it depends on the agent's) is %s" %
                           (layout.DEPENDENT_SERVICE, state))
    if machine["admin"] == "other_title" and \
            not window_open(prefix, layout.OTHER_WINDOW_RECORD):
        changed.append("window %r closed" % layout.OTHER_TITLE)
    if machine["other_programs"] != "none" and \
            not window_open(prefix, layout.BESIDE_RECORD):
        changed.append("the program beside the install directory ended")
    return changed


def agent_window_open(prefix, plan):
    return plan.admin_window and window_open(prefix, layout.ADMIN_RECORD)
