"""What a machine holds outside the program's reach, read before and after
a run: every entry under drive_c, every registry key and value of both
views (HKLM and HKCU, as the 64-bit reg.exe exports them), and the state
of the services laid out beside the agent's."""

import os
import re

from .. import agent

# Keys the program may delete (lower case, as exported by the 64-bit
# reg.exe: the 32-bit program's HKLM\SOFTWARE is Wow6432Node).
SOFTWARE_32 = "hkey_local_machine\\software\\wow6432node\\"
SOFTWARE_64 = "hkey_local_machine\\software\\"


def _in(software, key):
    return software + key.lower().split("\\", 1)[1]


AGENT_KEY = _in(SOFTWARE_32, agent.AGENT_KEY)
PRODUCTS_KEY = _in(SOFTWARE_32, agent.PRODUCTS_KEY)
MAKER_KEY = _in(SOFTWARE_32, agent.MAKER_KEY)
# The same keys in the 64-bit view, where a 64-bit installer writes them.
AGENT_KEY_64 = _in(SOFTWARE_64, agent.AGENT_KEY)
PRODUCTS_KEY_64 = _in(SOFTWARE_64, agent.PRODUCTS_KEY)
MAKER_KEY_64 = _in(SOFTWARE_64, agent.MAKER_KEY)
# {view: (agent key, product list)}, the program's own view first.
VIEW_KEYS = {"32": (AGENT_KEY, PRODUCTS_KEY), "64": (AGENT_KEY_64,
                                                    PRODUCTS_KEY_64)}
SERVICE_KEY = ("hkey_local_machine\\system\\currentcontrolset\\services\\" +
               agent.SERVICE_NAME.lower())
# Keys that go once nothing else is left in them.
TIDIED_KEYS = (PRODUCTS_KEY, MAKER_KEY, PRODUCTS_KEY_64, MAKER_KEY_64)
# What Wine itself changes in a prefix while programs run.
WINE_KEYS = re.compile(r"^hkey_local_machine\\system\\currentcontrolset\\"
                       r"control\\session manager\\environment$|"
                       r"^hkey_local_machine\\system\\currentcontrolset\\"
                       r"control\\servicecurrent$|"
                       r"\\control\\video\\|"
                       r"^hkey_current_user\\software\\wine\\|"
                       r"^hkey_local_machine\\software\\wine\\")


# The services the rehearsal itself starts the program from.
RUNNER_KEYS = re.compile(r"^hkey_local_machine\\system\\currentcontrolset\\"
                         r"services\\deployment runner \d+(\\|$)")


def in_agent_scope(key):
    return any(key == top or key.startswith(top + "\\")
               for top in (AGENT_KEY, AGENT_KEY_64, SERVICE_KEY))


def parse_export(text):
    """{key (lower case): {value line, ...}} of a .reg export."""
    keys = {}
    current = None
    pending = ""
    for line in text.splitlines():
        if pending:
            line = pending + line.strip()
            pending = ""
        if line.endswith("\\") and current is not None and \
                not line.startswith("["):
            pending = line[:-1]
            continue
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1].lower()
            keys[current] = set()
        elif current is not None and line:
            keys[current].add(line)
    return keys


def registry(prefix):
    found = {}
    for root, name in (("HKLM", "hklm"), ("HKCU", "hkcu")):
        path = "C:\\snapshot-%s.reg" % name
        # The 64-bit view holds the 32-bit one under Wow6432Node.
        done = prefix.wine(["reg", "export", root, path, "/y", "/reg:64"],
                           timeout=120)
        if done.status != 0:
            raise AssertionError("reg export %s failed: %s" %
                                 (root, done.stderr))
        unix = prefix.unix(path)
        with open(unix, "rb") as file:
            found.update(parse_export(file.read().decode("utf-16")))
        os.remove(unix)
    return found


def outside_registry(keys, whole=False):
    """The keys and values the program must leave alone: all but the
    agent's tree, its service's key and its product entry (whole: those
    too)."""
    outside = {}
    for key, values in keys.items():
        if (in_agent_scope(key) and not whole) or WINE_KEYS.search(key) or \
                RUNNER_KEYS.search(key):
            continue
        if key in (PRODUCTS_KEY, PRODUCTS_KEY_64) and not whole:
            values = {v for v in values if not v.lower().startswith(
                '"%s"=' % agent.PRODUCT_ENTRY.lower())}
        outside[key] = values
    return outside


def registry_changes(before, after, whole=False):
    """What changed outside the program's scope (whole: anywhere), as
    lines. A tidied key may go once it holds nothing else."""
    old, new = outside_registry(before, whole), outside_registry(after, whole)
    changes = []
    for key in sorted(set(old) | set(new)):
        if key not in new:
            empty = not old[key] and not any(
                k.startswith(key + "\\") for k in new)
            if not (key in TIDIED_KEYS and empty and not whole):
                changes.append("registry key gone: " + key)
        elif key not in old:
            changes.append("registry key added: " + key)
        elif old[key] != new[key]:
            changes.append("registry key %s: %s -> %s" % (
                key, sorted(old[key] - new[key]), sorted(new[key] - old[key])))
    return changes


def files(drive_c, excluded):
    """{relative path: description} of every entry under drive_c, links
    not followed, leaving out the excluded relative paths and all below
    them. Directories by kind only: their times change when an entry in
    them goes."""
    found = {}
    for directory, subdirectories, names in os.walk(drive_c):
        relative_dir = os.path.relpath(directory, drive_c)
        kept = []
        for name in subdirectories:
            relative = os.path.normpath(os.path.join(relative_dir, name))
            if relative not in excluded:
                kept.append(name)
        subdirectories[:] = kept
        for name in kept + names:
            relative = os.path.normpath(os.path.join(relative_dir, name))
            if relative in excluded:
                continue
            found[relative] = _describe(os.path.join(directory, name))
    return found


def _describe(path):
    status = os.lstat(path)
    if os.path.islink(path):
        return "link -> " + os.readlink(path)
    if os.path.isdir(path):
        return "dir mode %o" % status.st_mode
    return "file %d bytes mode %o mtime %d" % (
        status.st_size, status.st_mode, status.st_mtime_ns)


def file_changes(before, after):
    changes = []
    for path in sorted(set(before) | set(after)):
        if path not in after:
            changes.append("file gone: " + path)
        elif path not in before:
            changes.append("file added: " + path)
        elif before[path] != after[path]:
            changes.append("file changed: %s: %s -> %s" % (
                path, before[path], after[path]))
    return changes


SESSION_MANAGER = ("hkey_local_machine\\system\\currentcontrolset\\control\\"
                   "session manager")
PENDING_RENAMES = '"pendingfilerenameoperations"='


def pending_renames(keys):
    """The names PendingFileRenameOperations schedules for deletion at the
    restart (each a name and an empty new name), as Windows paths."""
    for line in keys.get(SESSION_MANAGER, ()):
        if line.lower().startswith(PENDING_RENAMES):
            data = line.split("=", 1)[1]
            raw = bytes(int(b, 16) for b in data.split(":", 1)[1].split(",")
                        if b.strip())
            names = raw.decode("utf-16-le").split("\0")
            return [name[len("\\??\\"):] if name.startswith("\\??\\")
                    else name for name in names[0::2] if name]
    return []


def without_pending_renames(keys):
    """The keys with PendingFileRenameOperations left out."""
    found = dict(keys)
    if SESSION_MANAGER in found:
        found[SESSION_MANAGER] = {
            line for line in found[SESSION_MANAGER]
            if not line.lower().startswith(PENDING_RENAMES)}
    return found
