# Private X servers for scripts and tests: start an Xvfb of a given size and
# depth, optionally a window manager on it, run commands there, and end it all
# again, also on Ctrl-C, TERM and HUP. Meant to be sourced:
#
#   source scripts/lib/x-server.sh
#   x_session_trap                      # end what is started here on exit and signals
#   x_server_start 1024x768 24          # sets X_DISPLAY (":N") and X_SERVER_PID
#   x_wm_start openbox                  # optional; sets X_WM_PID
#   x_run some-command args...          # DISPLAY=$X_DISPLAY, signals passed on
#
# A server's display number is claimed by a lock in X_DISPLAY_LOCKS, which
# the server holds to its very end: the number goes to no other of these
# servers (the test windows' own included) while one still runs on it or is
# still ending. A server that the X server's own choice (-displayfd alone)
# would start on the number of one that is ending can lose its socket to the
# ending one's clean-up, and then, answering a moment before, refuses the
# next client. A number another server holds is skipped.
#
# The server never resets (-noreset). By default it resets whenever its last
# client leaves, and drops a client that connected meanwhile before its setup
# is answered: the window manager, started the moment the readiness check's
# client has left, then could not open the display.
#
# Waits are bounded by X_SESSION_TIMEOUT seconds (default 20: slow, loaded
# machines take a few seconds to start a server).

X_SESSION_TIMEOUT=${X_SESSION_TIMEOUT:-20}
# The same folder as tests/window/XSession.cpp's.
X_DISPLAY_LOCKS=${X_DISPLAY_LOCKS:-/tmp/abstract-generator-displays}
X_DISPLAY=""
X_SERVER_PID=""
X_WM_PID=""
_x_server_log=""
_x_session_pids=()
_x_session_cleanups=()
_x_session_dir=""

_x_session_workdir() {
  [[ -n "$_x_session_dir" ]] || _x_session_dir=$(mktemp -d "${TMPDIR:-/tmp}/x-session.XXXXXX")
}

# x_display_lock N: the lock file of display number N, made if missing
# (open to every user: the servers of all users share the numbers).
x_display_lock() {
  mkdir -p -m 1777 "$X_DISPLAY_LOCKS" 2>/dev/null
  [[ -e $X_DISPLAY_LOCKS/$1 ]] || (umask 0 && : >>"$X_DISPLAY_LOCKS/$1") 2>/dev/null
  echo "$X_DISPLAY_LOCKS/$1"
}

# x_server_start [WIDTHxHEIGHT] [DEPTH] [extra Xvfb arguments...]
# Starts Xvfb with one screen on a display number of its own (one of 100 to
# 999, from a random one on), returns once it answers on X_DISPLAY.
x_server_start() {
  local size=${1:-1600x1000} depth=${2:-24}
  shift $(($# < 2 ? $# : 2))
  _x_session_workdir
  local fifo=$_x_session_dir/displayfd log first=$((RANDOM % 900)) i n lock pid number busy=0
  log=$(mktemp "$_x_session_dir/xvfb.XXXXXX")
  for ((i = 0; i < 900 && busy < 20; i++)); do
    n=$((100 + (first + i) % 900))
    exec {lock}<"$(x_display_lock "$n")" || continue
    if ! flock -n "$lock"; then
      exec {lock}<&-
      continue
    fi
    rm -f "$fifo" && mkfifo "$fifo"
    # The server writes its display number to fd 3 once it accepts
    # connections; if it dies first, the fifo closes and the read below ends
    # empty. It keeps the lock, which this shell lets go of at once.
    Xvfb ":$n" -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp -noreset "$@" 3>"$fifo" >"$log" 2>&1 &
    pid=$!
    exec {lock}<&-
    number=""
    read -r -t "$X_SESSION_TIMEOUT" number <"$fifo" || true
    rm -f "$fifo"
    if [[ $number == "$n" ]]; then
      _x_session_pids+=("$pid")
      X_DISPLAY=":$n"
      X_SERVER_PID=$pid
      _x_server_log=$log
      x_wait_answers "$X_DISPLAY"
      return
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    # A server of another kind runs on that number: the next one.
    grep -Eq 'server already running|Server is already active' "$log" || break
    busy=$((busy + 1))
  done
  echo "x-server: Xvfb ${size}x${depth} did not start (each try waits at most ${X_SESSION_TIMEOUT} s):" >&2
  cat "$log" >&2
  return 1
}

# x_wait_answers DISPLAY: returns once an X client can query DISPLAY.
x_wait_answers() {
  local display=$1 deadline=$((SECONDS + X_SESSION_TIMEOUT))
  until DISPLAY=$display xdpyinfo >/dev/null 2>&1; do
    ((SECONDS < deadline)) || { echo "x-server: $display does not answer" >&2; return 1; }
    sleep 0.05
  done
}

# _x_server_state: what the session's server is doing now, for a failure's
# report: running or not, whether it answers, and what it printed.
_x_server_state() {
  [[ -n "$X_SERVER_PID" ]] || return 0
  local state answers=no
  state=$(ps -o stat= -p "$X_SERVER_PID" 2>/dev/null) || state="ended"
  DISPLAY=$X_DISPLAY xdpyinfo >/dev/null 2>&1 && answers=yes
  echo "x-server: its server (process $X_SERVER_PID) is ${state:-ended}; it answers on $X_DISPLAY: $answers"
  [[ -n "$_x_server_log" && -s "$_x_server_log" ]] && { echo "x-server: the server printed:"; cat "$_x_server_log"; }
  return 0
}

# x_wm_start WM [arguments...]: starts a window manager on X_DISPLAY and
# returns once it manages the screen, seen by the check window that
# EWMH window managers (openbox and most others) put on the root window.
x_wm_start() {
  [[ -n "$X_DISPLAY" ]] || { echo "x-server: start a server before its window manager" >&2; return 1; }
  _x_session_workdir
  local log
  log=$(mktemp "$_x_session_dir/wm.XXXXXX")
  DISPLAY=$X_DISPLAY "$@" >"$log" 2>&1 &
  X_WM_PID=$!
  _x_session_pids+=("$X_WM_PID")
  local deadline=$((SECONDS + X_SESSION_TIMEOUT))
  until DISPLAY=$X_DISPLAY xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if ! kill -0 "$X_WM_PID" 2>/dev/null || ((SECONDS >= deadline)); then
      echo "x-server: window manager '$*' did not take the screen on $X_DISPLAY:" >&2
      cat "$log" >&2
      _x_server_state >&2
      return 1
    fi
    sleep 0.05
  done
}

# x_run COMMAND [arguments...]: runs COMMAND with DISPLAY=X_DISPLAY in a
# process group of its own and returns its status. Ctrl-C, TERM and HUP sent
# to this shell are passed on to that whole group (tests started by the
# command included), so nothing is left drawing on a server that is ending.
x_run() {
  local pid status
  set -m
  DISPLAY=$X_DISPLAY "$@" &
  pid=$!
  set +m
  trap "kill -INT -- -$pid 2>/dev/null" INT
  trap "kill -TERM -- -$pid 2>/dev/null" TERM
  trap "kill -HUP -- -$pid 2>/dev/null" HUP
  while :; do
    wait "$pid"
    status=$?
    # A wait cut short by a passed-on signal returns above 128 while the
    # command may still be ending: wait again until it has.
    ((status > 128)) && kill -0 "$pid" 2>/dev/null && continue
    break
  done
  x_session_trap
  return "$status"
}

# x_session_at_exit COMMAND: runs COMMAND (a string for eval) when the
# session ends, before its servers are ended (newest first): a program on the
# server ends by its own signal rather than by losing its display.
x_session_at_exit() {
  _x_session_cleanups+=("$1")
}

# x_end_child PID: ends PID and waits for it, if it is still a child of this
# shell. A child that has ended and been waited for may have given its number
# to another process by now (pid_max is often 32768, and a test run starts
# thousands of processes a second): that one, another test's server perhaps,
# is left alone.
x_end_child() {
  local parent
  parent=$(ps -o ppid= -p "$1" 2>/dev/null) || return 0
  ((parent == BASHPID)) || return 0
  kill "$1" 2>/dev/null && wait "$1" 2>/dev/null
  return 0
}

# x_session_stop: ends the window managers and servers started here, newest
# first, and removes their logs.
x_session_stop() {
  local i
  for ((i = ${#_x_session_cleanups[@]} - 1; i >= 0; i--)); do eval "${_x_session_cleanups[i]}"; done
  _x_session_cleanups=()
  for ((i = ${#_x_session_pids[@]} - 1; i >= 0; i--)); do x_end_child "${_x_session_pids[i]}"; done
  _x_session_pids=()
  X_DISPLAY="" X_SERVER_PID="" X_WM_PID="" _x_server_log=""
  if [[ -n "$_x_session_dir" ]]; then rm -rf "$_x_session_dir"; fi
  _x_session_dir=""
}

# x_session_trap: ends the session when the shell exits, also by Ctrl-C,
# TERM or HUP (exiting with 128 + the signal's number).
x_session_trap() {
  trap x_session_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}
