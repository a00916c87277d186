#!/usr/bin/env bash
# Sets up and builds everything (warnings as errors), then runs every test:
# the pure and widget tests in a sanitizer build, all tests in the normal
# build under a fresh X server, the pure and package tests in the release
# build, the one that is packaged, and the tests that meet other threads
# (label thread) in a ThreadSanitizer build, which builds only what they run.
#
# On a machine of 8 processors or more the builds' tests run side by side, in
# three steps: first those that time nothing (all four builds at once), then
# those that time what they do (label timing; each build's one at a time,
# beside the other builds'), then the real-window ones (label window), so
# that the busy offscreen tests do not stretch what the others time. Each
# step's output is kept in build/test-logs/ and printed when the step ends.
# On a smaller machine the same tests run one build after another.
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
# Qt is not instrumented: its own code is left unwatched, and tests/tsan.supp
# holds only races proved to lie inside Qt. The first race seen ends the test
# program (exit code 66), so a race fails its test; a script left waiting for
# a program that ended so is stopped after 5 minutes (the longest of these
# tests takes under a minute). The storm there is the sanitizer builds' shorter
# one (tests/app/CMakeLists.txt): its watchdog thread meets the main one at its
# start and at its end.
export TSAN_OPTIONS=ignore_noninstrumented_modules=1:halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp

# ctest_in BUILD LABEL-OPTIONS...: the build's tests the options choose; the
# window tests (and all of the normal build's) inside a fresh X server.
ctest_in() {
  local build=$1 x=()
  shift
  [[ $build == build || $build == build-tsan ]] && x=(bash scripts/with-x-session.sh)
  local limit=()
  [[ $build == build-tsan ]] && limit=(--timeout 300)
  "${x[@]}" ctest --test-dir "$build" "$@" -j"$jobs" "${limit[@]}" --output-on-failure --no-tests=error
}

logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
failed=()
started=()
# start NAME BUILD LABEL-OPTIONS...: runs ctest_in in the background, its
# output kept in $logs/NAME.log; `finish` waits for all started, prints each
# log in the order started, and notes the names that failed.
start() {
  local name=$1
  shift
  ctest_in "$@" >"$logs/$name.log" 2>&1 &
  started+=("$name:$!")
}
finish() {
  local entry name
  for entry in "${started[@]}"; do
    name=${entry%%:*}
    wait "${entry##*:}" || failed+=("$name")
    echo "=== $name ($logs/$name.log)"
    cat "$logs/$name.log"
  done
  started=()
}
# step NAME BUILD LABEL-OPTIONS...: side by side where the machine allows,
# else at once, with the output as it comes.
step() {
  if ((jobs >= 8)); then
    start "$@"
  else
    local name=$1
    shift
    echo "=== $name"
    ctest_in "$@" 2>&1 | tee "$logs/$name.log" || failed+=("$name")
  fi
}

step asan build-asan -L 'pure|widget' -LE timing
step normal build -LE 'window|timing'
step release build-release -L 'pure|package'
step tsan build-tsan -L thread -LE 'window|timing'
finish
step asan-timing build-asan -L 'pure|widget' -L timing
step normal-timing build -L timing -LE window
step tsan-timing build-tsan -L thread -L timing -LE window
finish
step normal-window build -L window
step tsan-window build-tsan -L thread -L window
finish

if ((${#failed[@]} > 0)); then
  echo "tests failed in: ${failed[*]}" >&2
fi
[[ $style_status -eq 0 && ${#failed[@]} -eq 0 ]]
