"""The Application event log entries a program wrote, as Wine 8 shows
them: it stores none, and prints each ReportEventW call on its debug
channels instead (run the program with WINEDEBUG="+eventlog"): the call's
arguments as a fixme of advapi, then each string on the eventlog channel,
as trace for an information entry, warn for a warning, err for an error.
The source an entry is written under shows in the fixme of the
RegisterEventSourceW call before it (Wine's stub returns one handle for
every source, so the order tells which)."""

import re

CALL = re.compile(r"fixme:advapi:ReportEventW \((\w+),0x([0-9a-f]+),"
                  r"0x([0-9a-f]+),0x([0-9a-f]+),")
REGISTER = re.compile(r"fixme:advapi:RegisterEventSourceW \(([^,]*),"
                      r"L\"(.*)\"\): stub$")
STRING = re.compile(r"(trace|warn|err):eventlog:ReportEventW L\"(.*)\"$")
CHANNELS = {"trace": "information", "warn": "warning", "err": "error"}
TYPES = {4: "information", 2: "warning", 1: "error"}


class Entry:
    def __init__(self, entry_type, category, event_id, source):
        self.source = source  # the source registered for it, or None
        self.type = entry_type  # "information", "warning" or "error"
        self.category = category
        self.event_id = event_id
        self.strings = []
        self.channels = set()  # the channels its strings came on


def _unescape(text):
    """Wine's debugstr_w form of a string: backslash escapes, \\xNN for a
    character below U+0100 that is not printable ASCII, \\NNNN (four hex
    digits) for one above."""
    def one(match):
        escape = match.group(1)
        if escape.startswith("x") and len(escape) == 3:
            return chr(int(escape[1:], 16))
        if len(escape) == 4:
            return chr(int(escape, 16))
        return {"n": "\n", "r": "\r", "t": "\t"}.get(escape, escape)
    return re.sub(r"\\(x[0-9a-fA-F]{2}|[0-9a-fA-F]{4}|.)", one, text)


def entries(stderr):
    """The entries a program's Wine debug output shows, in order."""
    found = []
    source = None
    for line in stderr.splitlines():
        registered = REGISTER.search(line)
        if registered:
            source = _unescape(registered.group(2))
            continue
        call = CALL.search(line)
        if call:
            found.append(Entry(TYPES.get(int(call.group(2), 16), "other"),
                               int(call.group(3), 16),
                               int(call.group(4), 16), source))
            continue
        string = STRING.search(line)
        if string and found:
            found[-1].strings.append(_unescape(string.group(2)))
            found[-1].channels.add(CHANNELS[string.group(1)])
    return found
