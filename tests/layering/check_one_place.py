#!/usr/bin/env python3
"""Checks that two decisions stay where they are made, by a scan of src/:
the install directory's "skipped" line is written in one place only
(src/cleanup/open_install_directory.cpp, once), and the long-path and NT
prefixes are added and taken off only by the path value
(src/paths/full_path.cpp), beside the constants that name them; and the
run's exit status is decided in one function: the exit status constants
are read only by ExitStatusOf (src/app/exit_status.cpp), and the
application object's status is set in one place (src/app/uninstall_app.cpp,
once). Prints each text found elsewhere and exits 1."""
import pathlib
import re
import sys

SKIPPED = re.compile(r'cleanup: skipped')
PREFIX = re.compile(
    r'kLongPathPrefix|kLongUncPrefix|kNtPathPrefix|\\\\\\\\\?\\\\|\\\\\?\?\\\\')
EXIT_CONSTANT = re.compile(r'\bk\w*ExitStatus\b')
EXIT_SET = re.compile(r'\bm_nExitStatus\s*=(?!=)')
SKIPPED_HOME = "cleanup/open_install_directory.cpp"
EXIT_CONSTANT_HOMES = ("app/exit_status.cpp", "product/constants.h")
EXIT_SET_HOME = "app/uninstall_app.cpp"
PREFIX_HOMES = ("paths/full_path.cpp", "product/constants.h")


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    found = []
    skipped_writers = 0
    status_setters = 0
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
            if (EXIT_CONSTANT.search(line)
                    and relative not in EXIT_CONSTANT_HOMES):
                found.append("an exit status decided outside ExitStatusOf: " +
                             where)
            # The frame declares the member with its initial 0.
            if EXIT_SET.search(line) and not line.strip().startswith("int "):
                status_setters += 1
                if relative != EXIT_SET_HOME:
                    found.append("the exit status set outside the one "
                                 "place: " + where)
    if skipped_writers != 1:
        found.append("the skipped line is written in %d places, not one" %
                     skipped_writers)
    if status_setters != 1:
        found.append("the exit status is set in %d places, not one" %
                     status_setters)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
