#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy at the project's root, with the naming rule)
# over every file the native build compiles, in parallel; fails on any
# finding.
set -uo pipefail
build="$1"
# GCC's own warning options in the build's commands are not clang's.
out="$(run-clang-tidy -quiet -p "$build" -j "$(nproc)" \
  -extra-arg=-Wno-unknown-warning-option 2>/dev/null)"
status=$?
findings="$(grep -E '(warning|error): ' <<<"$out")"
if [[ -n "$findings" ]]; then
  sort -u <<<"$findings"
  exit 1
fi
exit "$status"
