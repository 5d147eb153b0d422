#!/usr/bin/env bash
# Fails, naming each file, when a C++ file of the project is not as
# clang-format (.clang-format at the project's root) would write it.
set -uo pipefail
cd "$1" || exit 1
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null ||
  find src tests bench setup-library -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror "${files[@]}"
