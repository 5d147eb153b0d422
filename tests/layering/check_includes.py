#!/usr/bin/env python3
"""Checks that every include in src/ points down the program's layers.

Layers, top first: the Windows entry point and its wiring; the run (app);
the steps and the dialog (services, cleanup, registry, launch), which never
include one another; the run report and the frame; the path value (and
the one rule for a path the program is given); the product's constants;
the platform port. The Windows implementation (platform/win32) depends on
the port alone. Prints each include that points up or sideways and exits 1.
"""
import pathlib
import re
import sys

RANKS = {
    "entry": 7,
    "app": 6,
    "services": 5,
    "cleanup": 5,
    "registry": 5,
    "launch": 5,
    "report": 4,
    "frame": 4,
    "paths": 3,
    "product": 2,
    "platform": 1,
    "platform/win32": 1,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def area(path: str) -> str:
    """The layer a file or include path (relative to src/) belongs to."""
    parts = path.split("/")
    if len(parts) == 1:
        return "entry"
    if parts[0] == "platform" and parts[1] == "win32":
        return "platform/win32"
    return parts[0]


def allowed(source: str, target: str) -> bool:
    if source == target:
        return True
    if source == "platform/win32":
        return target == "platform"
    if target == "platform/win32":
        return source == "entry"
    if source not in RANKS or target not in RANKS:
        return False
    return RANKS[target] < RANKS[source]


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    wrong = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        relative = file.relative_to(src).as_posix()
        source = area(relative)
        for included in INCLUDE.findall(file.read_text(encoding="utf-8")):
            if (src / included).exists() and not allowed(source,
                                                         area(included)):
                wrong.append(f"{relative}: includes {included}")
    for line in wrong:
        print(line)
    print(f"{len(wrong)} includes point the wrong way")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
