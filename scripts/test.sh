#!/usr/bin/env bash
# Sets up and builds everything (warnings as errors), then runs every test:
# the pure and widget tests in a sanitizer build, all tests, real-window ones
# included, in the normal build under a fresh X server, and the pure and
# package tests in the release build, the one that is packaged. Ends with
# CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh test
bash scripts/build.sh asan
bash scripts/build.sh normal
bash scripts/build.sh release

jobs=$(nproc)
# Qt wants a private runtime folder; a root shell without a login session has none.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
asan_status=0
ctest --test-dir build-asan -L 'pure|widget' -j"$jobs" --output-on-failure --no-tests=error || asan_status=$?

status=0
bash scripts/with-x-session.sh ctest --test-dir build -j"$jobs" --output-on-failure --no-tests=error || status=$?

release_status=0
ctest --test-dir build-release -L 'pure|package' -j"$jobs" --output-on-failure --no-tests=error || release_status=$?
[[ $asan_status -eq 0 && $status -eq 0 && $release_status -eq 0 ]]
