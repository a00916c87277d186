#!/usr/bin/env bash
# How long the program lives after the user closes it while the demonstration
# figure is drawn: from the click on "Close", and from the window manager's
# close (Alt+F4 in openbox), to the end of the process; and, for each, when
# the window left the screen. A measurement, not a test.
#
# usage: close_to_exit.sh PROGRAM [ROUNDS] [SCREEN...]   (default 5 rounds,
#        screens 1600x1000 3840x2160; a huge one such as 16384x8192 shows
#        what pictures of the screen's size cost a close during start-up)
set -u
source "$(dirname "$0")/../scripts/lib/x-server.sh"
program=$1
rounds=${2:-5}
shift $(($# < 2 ? $# : 2))
screens=("$@")
((${#screens[@]})) || screens=(1600x1000 3840x2160)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

now() { date +%s.%N; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) * 1000 }'; }

# One round: start, wait AFTER seconds once the window shows (3: the
# demonstration runs; 0.3: still starting up), close by WAY, print the times.
round() {
  local way=$1 after=$2 window info x y start gone="" ended
  "$program" >/dev/null 2>&1 &
  local app=$!
  window=$(xdotool search --sync --onlyvisible --pid "$app" | head -1)
  sleep "$after"
  info=$(xwininfo -id "$window")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  # The button acts on the release; the clock starts as it is sent.
  if [[ $way == button ]]; then
    # "Close" lies at (160, 432) in the left panel, 65 x 19, below the top panel.
    xdotool mousemove $((x + 1 + 160 + 32)) $((y + 1 + 32 + 432 + 9)) mousedown 1
    start=$(now)
    xdotool mouseup 1
  else
    xdotool windowactivate --sync "$window"
    start=$(now)
    xdotool key alt+F4
  fi
  # A close that does not take (on a screen too small for the "Close" button,
  # the click misses it) is reported after 10 s instead of waited for.
  local deadline=$((SECONDS + 10))
  while kill -0 "$app" 2>/dev/null; do
    if [[ -z $gone ]] && ! xwininfo -id "$window" 2>/dev/null | grep -q IsViewable; then gone=$(now); fi
    if ((SECONDS >= deadline)); then
      echo "$way after $after s: still running 10 s after the close; ended by TERM"
      kill "$app"; wait "$app"
      return
    fi
    sleep 0.005
  done
  ended=$(now)
  wait "$app"
  local status=$?
  [[ -n $gone ]] || gone=$ended
  echo "$way after $after s: window gone after $(ms "$start" "$gone") ms, process ended after $(ms "$start" "$ended") ms (exit $status)"
}

x_session_trap
for screen in "${screens[@]}"; do
  x_server_start "$screen" 24 || exit 1
  x_wm_start openbox || exit 1
  export DISPLAY=$X_DISPLAY
  echo "== $screen"
  # What sending the input costs by itself, on the bare desktop.
  xdotool mousemove 5 5 mousedown 1
  start=$(now); xdotool mouseup 1; echo "xdotool mouseup alone: $(ms "$start" "$(now)") ms"
  start=$(now); xdotool key alt+F4; echo "xdotool key alone: $(ms "$start" "$(now)") ms"
  for ((i = 0; i < rounds; i++)); do
    round button 3
    round manager 3
    round button 0.3
    round manager 0.3
  done
  x_session_stop
  x_session_trap
done
