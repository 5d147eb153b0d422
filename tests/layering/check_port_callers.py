#!/usr/bin/env python3
"""Checks that the platform port holds only what the program calls: every
operation declared in src/platform/*.h (a virtual member of a port class)
is called, or named as a member, somewhere in src/ outside the port's
implementation (src/platform/win32/) and outside its own declaration.
Prints each operation no caller uses and exits 1."""
import pathlib
import re
import sys

DECLARATION = re.compile(r"\bvirtual\s[^;{]*?\b(\w+)\s*\(", re.S)


def port_operations(platform):
    operations = {}
    for header in sorted(platform.glob("*.h")):
        text = header.read_text(encoding="utf-8")
        for match in DECLARATION.finditer(text):
            name = match.group(1)
            if name.startswith("~"):
                continue
            operations.setdefault(name, header.name)
    return operations


def caller_texts(src):
    texts = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or "win32" in path.parts:
            continue
        text = path.read_text(encoding="utf-8")
        if path.parent.name == "platform":
            # The port's own headers count only where they call through a
            # handle's owner (&Files::closeHandle), not where they declare.
            text = "\n".join(line for line in text.splitlines()
                             if "virtual" not in line)
        texts.append(text)
    return "\n".join(texts)


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    operations = port_operations(src / "platform")
    callers = caller_texts(src)
    unused = [
        "%s (%s)" % (name, header)
        for name, header in sorted(operations.items())
        if not re.search(r"(\.|->|::)%s\b" % re.escape(name), callers)
    ]
    for line in unused:
        print("port operation with no caller: " + line)
    if not operations:
        print("no port operation found: the reader is broken")
        return 1
    return 1 if unused else 0


if __name__ == "__main__":
    sys.exit(main())
