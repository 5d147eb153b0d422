#!/usr/bin/env python3
"""Checks that two decisions stay where they are made, by a scan of src/:
the install directory's "skipped" line is written in one place only
(src/cleanup/open_install_directory.cpp, once), and the long-path and NT
prefixes are added and taken off only by the path value
(src/paths/full_path.cpp), beside the constants that name them. Prints
each text found elsewhere and exits 1."""
import pathlib
import re
import sys

SKIPPED = re.compile(r'cleanup: skipped')
PREFIX = re.compile(
    r'kLongPathPrefix|kLongUncPrefix|kNtPathPrefix|\\\\\\\\\?\\\\|\\\\\?\?\\\\')
SKIPPED_HOME = "cleanup/open_install_directory.cpp"
PREFIX_HOMES = ("paths/full_path.cpp", "product/constants.h")


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    found = []
    skipped_writers = 0
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(src).as_posix()
        for number, line in enumerate(
                path.read_text(encoding="utf-8").splitlines(), 1):
            where = "%s:%d: %s" % (relative, number, line.strip())
            if SKIPPED.search(line):
                skipped_writers += 1
                if relative != SKIPPED_HOME:
                    found.append("a skipped line written outside the "
                                 "decision: " + where)
            if PREFIX.search(line) and relative not in PREFIX_HOMES:
                found.append("a path prefix outside the path value: " + where)
    if skipped_writers != 1:
        found.append("the skipped line is written in %d places, not one" %
                     skipped_writers)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
