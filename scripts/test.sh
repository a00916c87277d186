#!/usr/bin/env bash
# Sets up and builds everything (warnings as errors), then runs every test:
# the pure and widget tests in a sanitizer build, all tests in the normal
# build under a fresh X server (the real-window ones last), the pure and package
# tests in the release build, the one that is packaged, and the tests that
# meet other threads (label thread) in a ThreadSanitizer build, which builds
# only what they run. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh test
bash scripts/build.sh asan
bash scripts/build.sh normal
style_status=0
bash scripts/check-style.sh build || style_status=$?
bash scripts/build.sh release
bash scripts/build.sh tsan ag_thread_tests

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

# The window tests after the rest, so that the busy offscreen tests do not
# stretch what they time on the screen; those on servers of their own run a
# few at a time.
status=0
bash scripts/with-x-session.sh ctest --test-dir build -LE window -j"$jobs" --output-on-failure --no-tests=error || status=$?
bash scripts/with-x-session.sh ctest --test-dir build -L window -j"$jobs" --output-on-failure --no-tests=error || status=$?

release_status=0
ctest --test-dir build-release -L 'pure|package' -j"$jobs" --output-on-failure --no-tests=error || release_status=$?

# Qt is not instrumented: its own code is left unwatched, and tests/tsan.supp
# holds only races proved to lie inside Qt. The first race seen ends the test
# program (exit code 66), so a race fails its test; a script left waiting for
# a program that ended so is stopped after 5 minutes (the longest of these
# tests takes under a minute). The storm there is the sanitizer builds' shorter
# one (tests/app/CMakeLists.txt): its watchdog thread meets the main one at its
# start and at its end.
tsan_status=0
export TSAN_OPTIONS=ignore_noninstrumented_modules=1:halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp
bash scripts/with-x-session.sh \
  ctest --test-dir build-tsan -L thread -LE window -j"$jobs" --timeout 300 --output-on-failure --no-tests=error ||
  tsan_status=$?
bash scripts/with-x-session.sh \
  ctest --test-dir build-tsan -L thread -L window -j"$jobs" --timeout 300 --output-on-failure --no-tests=error ||
  tsan_status=$?
[[ $style_status -eq 0 && $asan_status -eq 0 && $status -eq 0 && $release_status -eq 0 && $tsan_status -eq 0 ]]
