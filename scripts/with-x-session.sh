#!/usr/bin/env bash
# Runs a command inside a fresh X server (Xvfb, 1600 x 1000) with a window
# manager (openbox), then takes both down again.
set -uo pipefail
display=""
for number in $(seq 90 140); do
  if [[ ! -e /tmp/.X${number}-lock && ! -e /tmp/.X11-unix/X${number} ]]; then display=":$number"; break; fi
done
[[ -n "$display" ]] || { echo "no free X display number" >&2; exit 1; }

Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/tmp/xvfb-"${display#:}".log 2>&1 &
xvfb=$!
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
DISPLAY=$display openbox >/tmp/openbox-"${display#:}".log 2>&1 &
wm=$!
sleep 0.5

DISPLAY=$display "$@"
status=$?
kill "$wm" "$xvfb" 2>/dev/null
wait "$wm" "$xvfb" 2>/dev/null
exit $status
