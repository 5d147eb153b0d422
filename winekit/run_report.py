"""The run report as the tests and the demonstration find it: the one new
file in the account's temporary directory of a prefix."""

import glob
import json
import os
import re

HEADER_LINES = 12
BYTE_ORDER_MARK = "\ufeff"
# The time a line after the header starts with: seconds since the run's
# start, to the millisecond.
LINE_TIME = re.compile(r"^\+(\d+)\.(\d{3}) ")
# The line after the header of a run that no other run held up.
SINGLE_RUN_ALONE = "Single run: no other run on this machine"


def temp_directory(prefix):
    """The account's temporary directory on the Linux side."""
    found = [path for path in glob.glob(os.path.join(prefix.drive_c, "users",
                                                     "*", "Temp"))
             if os.path.basename(os.path.dirname(path)) != "Public"]
    if len(found) != 1:
        raise AssertionError("temporary directories: %s" % found)
    return found[0]


def reports(root):
    return sorted(glob.glob(os.path.join(root, "**", "UninstallAgent-*.log"),
                            recursive=True))


def file_text(path):
    """The whole text of a report file."""
    with open(path, "rb") as file:
        return file.read().decode("utf-8")


def report_text(prefix):
    """The whole text of the one report in the prefix."""
    written = reports(prefix.drive_c)
    if len(written) != 1:
        raise AssertionError("reports: %s" % written)
    return file_text(written[0])


def split_lines(text):
    """The lines of a report's text, without its byte-order mark and, after
    the header, without the time each line starts with; with those times
    in milliseconds. Raises when the mark or a line's time is missing."""
    if not text.startswith(BYTE_ORDER_MARK):
        raise AssertionError("no byte-order mark: %r" % text[:20])
    lines = text[len(BYTE_ORDER_MARK):].split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    times = []
    for index in range(HEADER_LINES, len(lines)):
        timed = LINE_TIME.match(lines[index])
        if timed is None:
            raise AssertionError("a line without its time: %r" % lines[index])
        times.append(int(timed.group(1)) * 1000 + int(timed.group(2)))
        lines[index] = lines[index][timed.end():]
    return lines, times


def all_lines(prefix):
    """Every line of the one report in the prefix (see split_lines)."""
    return split_lines(report_text(prefix))[0]


# The report's last lines, in order: the event log's line, the exit
# status's, the summary file's, the summary and the closing line.
CLOSING = ("Event log: ", "Exit status: ", "Summary file: ", "Summary: ",
           "Finished: ")


def closing_lines(lines):
    """The closing lines of a report's lines, checked to be there."""
    closing = lines[-len(CLOSING):]
    if len(closing) != len(CLOSING) or not all(
            line.startswith(start) for line, start in zip(closing, CLOSING)):
        raise AssertionError("no closing lines: %s" % lines[-6:])
    return closing


def report_lines(prefix):
    """The lines of the steps in the one report in the account's temporary
    directory: between the single-run line, checked to be that of a run
    no other held up, and the closing lines (closing_lines)."""
    lines = all_lines(prefix)
    closing_lines(lines)
    if lines[HEADER_LINES] != SINGLE_RUN_ALONE:
        raise AssertionError("single-run line: %r" % lines[HEADER_LINES])
    return lines[HEADER_LINES + 1:-len(CLOSING)]


# A field of the Summary line: a key, "=", and a value without blanks or a
# double-quoted one (the report's path).
SUMMARY_FIELD = re.compile(r'(\w+)=("[^"]*"|[^ "]*)(?: |$)')


def summary_fields(line):
    """The Summary line's fields as a dict: each list split at its commas
    ("none" as none), restartNeeded as a bool, status as a number, the
    path without its quotes; the same as the summary file's JSON."""
    if not line.startswith("Summary: "):
        raise AssertionError("not a Summary line: %r" % line)
    text = line[len("Summary: "):]
    fields, at = {}, 0
    while at < len(text):
        field = SUMMARY_FIELD.match(text, at)
        if field is None:
            raise AssertionError("a Summary line that does not split at "
                                 "%d: %r" % (at, line))
        key, value = field.groups()
        fields[key] = value
        at = field.end()
    for key in ("remains", "unknown", "atRestart"):
        fields[key] = [] if fields[key] == "none" else fields[key].split(",")
    fields["status"] = int(fields["status"])
    fields["restartNeeded"] = {"yes": True, "no": False}[
        fields["restartNeeded"]]
    fields["report"] = fields["report"][1:-1]
    return fields


def summary_file(report_path):
    """The summary file beside a report, parsed (its text must be ASCII)."""
    path = re.sub(r"(?i)\.log$", "", report_path) + ".json"
    with open(path, "rb") as file:
        return json.loads(file.read().decode("ascii"))
