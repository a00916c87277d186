#!/usr/bin/env bash
# Where the display goes away under the running program (the Wayland
# compositor ends or is killed, the X server ends), the program says so once,
# in one line, and ends with exit code 1 at once. Several of Qt's threads
# notice a broken Wayland connection at the same moment, so each case runs
# a few rounds: a second copy of the line shows in some of them.
#
# display_end_check.sh PROGRAM [CASE]
#   CASE: wayland-ends, wayland-killed or x11-ends; all three without one.
set -u
source "$(dirname "$0")/../../scripts/lib/x-server.sh"
program=$1
only=${2:-}
case $only in
  '' | wayland-ends | wayland-killed | x11-ends) ;;
  *) echo "no case '$only' (wayland-ends, wayland-killed, x11-ends)" >&2; exit 2 ;;
esac
failures=0
work=$(mktemp -d)
x_session_trap
trap 'x_session_stop; rm -rf "$work"' EXIT
# Only the display each case names: none of the desktop's this runs in.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE

fail() { echo "FAIL $case_name, round $round: $*"; failures=$((failures + 1)); }

# A private headless weston (no input seat) with its own runtime folder and
# socket; sets COMPOSITOR (weston's process), COMPOSITOR_SHELL (the job) and
# RUNTIME, and returns once clients may connect.
weston_start() {
  RUNTIME=$(mktemp -d "$work/weston.XXXXXX")
  chmod 700 "$RUNTIME"
  # --no-config keeps any weston.ini of the user's out. A shell between keeps
  # this one's note of a killed job out of the output.
  (
    cd "$RUNTIME" || exit
    env XDG_RUNTIME_DIR="$RUNTIME" weston --backend=headless-backend.so \
      --no-config --use-pixman --idle-time=0 --socket=ag-end --width=1024 --height=768 &
    echo $! >"$RUNTIME/pid"
    wait $!
  ) >"$RUNTIME/weston.log" 2>&1 &
  COMPOSITOR_SHELL=$!
  for _ in $(seq 50); do [[ -s $RUNTIME/pid ]] && break; sleep 0.1; done
  COMPOSITOR=$(cat "$RUNTIME/pid" 2>/dev/null)
  for _ in $(seq 100); do
    [[ -S $RUNTIME/ag-end ]] && return 0
    kill -0 "$COMPOSITOR" 2>/dev/null || break
    sleep 0.1
  done
  echo "weston did not come up within 10 s:"; tail -n 20 "$RUNTIME/weston.log"
  return 1
}

# ends CASE ROUNDS SERVER SIGNAL WORDS
# ROUNDS times: runs the program on a display of its own (SERVER: wayland or
# x11), ends that display's server with SIGNAL while the program draws, and
# wants the program ended within 10 s with exit code 1 and one line holding
# WORDS.
ends() {
  case_name=$1
  local rounds=$2 server=$3 signal=$4 words=$5 before=$failures display server_pid server_shell status lines
  for ((round = 1; round <= rounds; round++)); do
    if [[ $server == wayland ]]; then
      weston_start || { fail "no compositor"; continue; }
      display=(XDG_RUNTIME_DIR="$RUNTIME" WAYLAND_DISPLAY=ag-end QT_QPA_PLATFORM=wayland)
      server_pid=$COMPOSITOR
      server_shell=$COMPOSITOR_SHELL
    else
      x_server_start 1024x768 24 >/dev/null || { fail "no Xvfb"; continue; }
      mkdir -m 700 "$work/runtime.$round"
      display=(XDG_RUNTIME_DIR="$work/runtime.$round" DISPLAY="$X_DISPLAY" QT_QPA_PLATFORM=xcb)
      server_pid=$X_SERVER_PID
      server_shell=$X_SERVER_PID
    fi
    env "${display[@]}" "$program" >"$work/out" 2>&1 &
    local app=$!
    # Its window is up and the demonstration figure runs within this.
    sleep 2.5
    if ! kill -0 "$app" 2>/dev/null; then
      wait "$app"
      fail "the program ended (exit code $?) before its display did"
    else
      kill "-$signal" "$server_pid"
      local deadline=$((SECONDS + 10))
      while kill -0 "$app" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
      if kill -0 "$app" 2>/dev/null; then
        fail "still running 10 s after its display went"
        kill -9 "$app"
      fi
      wait "$app"
      status=$?
      lines=$(grep -c . "$work/out")
      [[ $status -eq 1 ]] || fail "exit code $status, not 1"
      [[ $lines -eq 1 ]] || fail "$lines lines, not one"
      grep -q -- "$words" "$work/out" || fail "no '$words' in what it said"
    fi
    wait "$server_shell" 2>/dev/null
    x_session_stop
    ((failures > before)) && { echo "--- what it said:"; cat "$work/out"; break; }
  done
  ((failures > before)) || echo "ok   $case_name ($rounds rounds): $(cat "$work/out")"
}

# run_case KEY ...: runs `ends ...` when KEY is the case asked for, or none was.
run_case() {
  local key=$1
  shift
  [[ -z $only || $only == "$key" ]] && ends "$@"
  return 0
}
run_case wayland-ends   "the Wayland compositor ends"      6 wayland TERM "The Wayland connection broke"
run_case wayland-killed "the Wayland compositor is killed" 6 wayland KILL "The Wayland connection broke"
run_case x11-ends       "the X server ends"                2 x11     TERM "The X11 connection broke"
((failures == 0))
