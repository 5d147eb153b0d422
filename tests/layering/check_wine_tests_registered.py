#!/usr/bin/env python3
"""Checks that every test of the Wine tier is run: each test method of
tests/wine/test_*.py is named in tests/wine/CMakeLists.txt, itself or with
its whole class or file. Prints each one that is not and exits 1."""
import pathlib
import re
import sys


def main() -> int:
    wine = pathlib.Path(sys.argv[1])
    listed = (wine / "CMakeLists.txt").read_text(encoding="utf-8")
    missing = []
    for script in sorted(wine.glob("test_*.py")):
        test_class = None
        for line in script.read_text(encoding="utf-8").splitlines():
            declared = re.match(r"class (\w+)\(", line)
            if declared:
                test_class = declared.group(1)
            method = re.match(r"    def (test_\w+)\(", line)
            if not method:
                continue
            name = "%s.%s" % (test_class, method.group(1))
            # A script given no test case runs all of its tests.
            whole = re.search(r"%s\s+--build-dir \$\{CMAKE_BINARY_DIR\}\)" %
                              re.escape(script.name), listed)
            if name not in listed and test_class + ")" not in listed and \
                    not whole:
                missing.append("%s: %s" % (script.name, name))
    for line in missing:
        print("not run by ctest:", line)
    print("%d Wine tests not registered" % len(missing))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
