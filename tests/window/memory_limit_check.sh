#!/usr/bin/env bash
# Huge screens, little memory, few threads: under a limit on the address space
# (ulimit -v) the maximised window's pictures may not all be made, and under a
# limit on processes (ulimit -u) the threads Qt paints with may not start.
# Either way the program draws, or says in words a user understands what it
# cannot do (what, how large, what now) and goes on, or says so and ends with
# exit code 1: it never waits silently. Each picture's shortage is said once.
# Where it goes on, it draws normally once the window is smaller.
#
# usage: memory_limit_check.sh PROGRAM [CASE]   (the program with printed reports)
#   CASE: 8k-500000, 8k-300000, 4k-300000 (screen and address space in KiB)
#   or threads-1 to threads-6 (processes); every case without one.
#
# The limits on processes count every process of the user: run as root, the
# check runs the program as the user nobody (root is not held to the limit),
# with the limit above what nobody runs already; run as another user, only
# the case with no thread to spare is certain, and only it runs (a case asked
# for that cannot run ends with exit code 77). Cases of processes that run at
# the same time would count each other's threads: CTest runs them in turn.
set -u
source "$(dirname "$0")/../../scripts/lib/x-server.sh"
program=$1
only=${2:-}
failures=0
ran=0
work=$(mktemp -d)
chmod 755 "$work"
trap 'x_session_stop; rm -rf "$work"' EXIT

report_pattern='^error report: There is not enough memory for the (drawing area|off-screen picture) at [0-9]+ x [0-9]+ pixels \([0-9]+\.[0-9] MB\)\. .* keeps its previous size and picture, and the program goes on; a smaller window will work\.$'
threads_pattern='^.+ cannot start: the system refuses it the threads it needs to draw \(.*ulimit -u.*\); .*start it again\.$'

fail() {
  echo "FAIL $case_name: $*"
  echo "--- program output:"; head -c 3000 "$work/out"; echo
  failures=$((failures + 1))
}

# The client area of $window on the screen, as X, Y, WIDTH, HEIGHT.
client_area() {
  local info
  info=$(xwininfo -id "$window" 2>/dev/null)
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
}

# shot NAME: the drawing area as it is on the screen, to $work/NAME.png;
# prints how many of its pixels are the figure's lime.
shot() {
  import -window root -crop "$((WIDTH - 316))x$((HEIGHT - 76))+$((X + 242))+$((Y + 33))" "$work/$1.png" 2>/dev/null
  local lime
  lime=$(convert "$work/$1.png" -fill black +opaque 'rgb(0,255,0)' -format '%[fx:mean*w*h/3]' info: 2>/dev/null)
  echo "${lime%.*}"
}

# Whether a figure moves in the drawing area: lime in two shots, not the same.
figure_moves() {
  local first second
  first=$(shot first)
  sleep 0.4
  second=$(shot second)
  [[ ${first:-0} -gt 500 && ${second:-0} -gt 500 ]] || return 1
  ! cmp -s <(convert "$work/first.png" rgb:-) <(convert "$work/second.png" rgb:-)
}

# The program's window, once it shows; empty if none.
find_window() {
  window=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -1)
}

# In a window made smaller a click on the drawing area starts a figure.
draws_when_smaller() {
  # A double click on the title bar ends the maximised state (the window
  # manager ignores sizes asked for a maximised window); then a smaller size.
  client_area
  xdotool mousemove $((X + WIDTH / 2)) $((Y / 2)) click --repeat 2 --delay 80 1
  for _ in $(seq 40); do
    sleep 0.1
    xprop -id "$window" _NET_WM_STATE | grep -q MAXIMIZED || break
  done
  xdotool windowsize "$window" 1200 800
  for _ in $(seq 40); do
    sleep 0.1
    client_area
    ((WIDTH < 1300)) && break
  done
  ((WIDTH < 1300)) || { fail "the window did not get smaller (${WIDTH} x ${HEIGHT})"; return; }
  sleep 2  # its layout and settle period
  xdotool mousemove --window "$window" 400 250 click 1
  sleep 0.7
  kill -0 "$app" 2>/dev/null || { wait "$app"; fail "the program ended (exit code $?) in the smaller window"; return; }
  figure_moves || fail "no moving figure in the smaller ${WIDTH} x ${HEIGHT} window"
}

# limited SCREEN ADDRESS_KIB PROCESSES ALLOWED...
# Runs the program maximised on an X server of SCREEN under the limits
# (PROCESSES -: none) and judges the first of its outcomes; ALLOWED names the
# outcomes the case accepts:
#   draws   a figure moves in the maximised window, nothing said;
#   reports it reports in words what it cannot make, and goes on;
#   ends    it says in one sentence that it cannot start its threads, exit code 1.
# Whatever it does, it must do within 30 s. Where it goes on, it then draws
# in a smaller window.
limited() {
  local screen=$1 address=$2 processes=$3
  shift 3
  local allowed=" $* " before=$failures outcome="" limits="ulimit -v $address" user=()
  case_name="$screen, $address KiB, processes: $processes"
  x_session_trap
  trap 'x_session_stop; rm -rf "$work"' EXIT
  x_server_start "$screen" 24 >/dev/null || { fail "no Xvfb"; return; }
  x_wm_start openbox >/dev/null || { fail "no window manager"; x_session_stop; return; }
  export DISPLAY=$X_DISPLAY
  if [[ $processes != - ]]; then
    if ((EUID == 0)); then
      local runtime
      runtime=$(mktemp -d)
      chown nobody "$runtime"
      user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env XDG_RUNTIME_DIR="$runtime")
      x_session_at_exit "rm -rf '$runtime'"
      processes=$((processes + $(ps -L -u nobody --no-headers 2>/dev/null | wc -l)))
    fi
    limits+=" && ulimit -u $processes"
  fi
  : >"$work/out"
  "${user[@]}" bash -c "$limits && exec \"\$0\"" "$program" >"$work/out" 2>&1 &
  app=$!
  x_session_at_exit "x_end_child $app"

  local deadline=$((SECONDS + 30)) status
  window=""
  while [[ -z $outcome ]]; do
    if ! kill -0 "$app" 2>/dev/null; then
      wait "$app"
      status=$?
      outcome=ends
      break
    fi
    if grep -q '^error report: ' "$work/out"; then outcome=reports; break; fi
    [[ -n $window ]] || find_window
    if [[ -n $window ]]; then
      client_area
      figure_moves && outcome=draws && break
    fi
    ((SECONDS < deadline)) || break
    sleep 0.5
  done
  if [[ -z $outcome ]]; then
    fail "neither drew, nor said what it cannot do, nor ended within 30 s"
  elif [[ $allowed != *" $outcome "* ]]; then
    fail "it $outcome; allowed: $*"
  elif [[ $outcome == ends ]]; then
    local said
    said=$(grep -c . "$work/out")
    [[ $status -eq 1 ]] || fail "exit code $status, not 1"
    [[ $said -eq 1 ]] || fail "$said lines, not one sentence"
    grep -Eq "$threads_pattern" "$work/out" || fail "the sentence does not say what and what now"
  else
    if [[ $outcome == reports ]]; then
      sleep 1
      local report
      while IFS= read -r report; do
        [[ $report =~ $report_pattern ]] || fail "the report does not say what, how large and what now: '$report'"
      done < <(grep '^error report: ' "$work/out")
    fi
    if kill -0 "$app" 2>/dev/null; then
      [[ -n $window ]] || find_window
      if [[ -n $window ]]; then draws_when_smaller; else fail "no window"; fi
    else
      wait "$app"
      fail "the program ended (exit code $?) after it $outcome"
    fi
    # Each picture's shortage once: the program's own second try at the same
    # size tells the user nothing new.
    local twice
    twice=$(grep '^error report: ' "$work/out" | sed -E 's/ at [0-9]+ x [0-9]+ pixels.*//' | sort | uniq -d)
    [[ -z $twice ]] || fail "reported more than once: $twice"
  fi
  ((failures > before)) || echo "ok   $case_name: it $outcome ($(grep -c '^error report: ' "$work/out") report(s))"
  x_session_stop
}

# run_case KEY ARGUMENTS...: `limited ARGUMENTS...` when KEY is the case
# asked for, or none was.
run_case() {
  local key=$1
  shift
  [[ -n $only && $only != "$key" ]] && return 0
  ran=$((ran + 1))
  limited "$@"
}

# The pictures of a maximised window at 7680 x 4320 (drawing area and
# off-screen picture 124 MB each) cannot all fit.
run_case 8k-500000 7680x4320 500000 - reports
run_case 8k-300000 7680x4320 300000 - reports
# At 3840 x 2160 they fit beside Qt's paint threads.
run_case 4k-300000 3840x2160 300000 - draws reports
# No thread at all, then a few: the display's reader, Qt's D-Bus connection
# and its paint threads take them in turn.
run_case threads-1 1600x1000 unlimited 1 ends
if ((EUID == 0)); then
  for processes in 2 3 4 5 6; do run_case "threads-$processes" 1600x1000 unlimited "$processes" draws ends; done
elif [[ -z $only ]]; then
  echo "skipped: the limits of 2 to 6 processes, which need a user of their own (run as root)"
elif [[ $only == threads-[2-6] ]]; then
  echo "skipped: the limit of ${only#threads-} processes, which needs a user of its own (run as root)"
  exit 77
fi
if ((ran == 0)) && [[ -n $only ]]; then
  echo "no case '$only' (8k-500000, 8k-300000, 4k-300000, threads-1 to threads-6)" >&2
  exit 2
fi
((failures == 0))
