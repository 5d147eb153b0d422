#!/usr/bin/env bash
# Fails, naming each finding, when pyflakes finds an unused import, an
# undefined name or the like in the project's Python: the Windows tier's
# kit and tests, the benchmarks and the scripts.
set -uo pipefail
cd "$1" || exit 1
mapfile -t files < <(git ls-files '*.py' 2>/dev/null ||
  find winekit tests bench scripts src -name '*.py')
pyflakes3 "${files[@]}"
