#!/usr/bin/env bash
# The style kept by tools, over a configured build folder (default build/):
# - clang-format (.clang-format) on every line of C++ changed since the
#   commit in scripts/style-base, when the style was written down; the code
#   before keeps its hand-aligned tables until someone changes those lines;
# - clang-tidy's fault-finding checks (.clang-tidy) over src/, with the
#   build's compilation database; every finding is an error.
# Prints what differs or what was found and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0

base=$(<scripts/style-base)
if git cat-file -e "$base^{commit}" 2>/dev/null; then
  format=$(git clang-format --diff --extensions cpp,h "$base" -- src tests bench 2>&1 || true)
  if [[ $format == *"diff --git"* ]]; then
    echo "clang-format: these changed lines differ from the style (git clang-format $base fixes them):" >&2
    echo "$format" >&2
    status=1
  fi
else
  echo "clang-format: the style's base commit $base is not in this clone's history; the check is left out" >&2
fi

if [[ ! -f $build/compile_commands.json ]]; then
  echo "clang-tidy: no $build/compile_commands.json; configure with scripts/build.sh first" >&2
  exit 1
fi
if ! run-clang-tidy -p "$build" -quiet -j "$(nproc)" "$PWD/src/" >"$build/clang-tidy.log" 2>&1; then
  echo "clang-tidy found faults (all of its output: $build/clang-tidy.log):" >&2
  grep -E "(warning|error):" "$build/clang-tidy.log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u >&2 || true
  status=1
fi
exit $status
