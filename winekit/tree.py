"""Directory trees laid out and compared on the Linux side of a prefix."""

import os


def lay_out(root, entries):
    """Creates the entries (relative paths, "/" separated): a path ending
    in "/" is a directory, any other a file holding its own name."""
    for entry in entries:
        path = os.path.join(root, *entry.rstrip("/").split("/"))
        if entry.endswith("/"):
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as file:
                file.write(entry + "\n")


def snapshot(root):
    """Every entry under root, never following links, by relative path:
    "dir", "link -> <target>" or "file <content>"."""
    found = {}
    for directory, subdirectories, files in os.walk(root):
        for name in subdirectories + files:
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            found[relative] = _describe(path)
    return found


def _describe(path):
    if os.path.islink(path):
        return "link -> " + os.readlink(path)
    if os.path.isdir(path):
        return "dir"
    with open(path, "rb") as file:
        return "file " + file.read().decode("utf-8", "replace")
