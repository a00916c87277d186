#!/usr/bin/env bash
# Without a display the program explains itself in one sentence and exits
# non-zero, with no abort trace from Qt.
set -u
program=$1
for case in "unset" ":987"; do
  if [[ $case == unset ]]; then
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1); status=$?
  else
    output=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=$case "$program" 2>&1); status=$?
  fi
  lines=$(printf '%s\n' "$output" | grep -c . || true)
  if [[ $status -eq 0 || $status -ge 128 ]]; then echo "DISPLAY=$case: exit status $status"; exit 1; fi
  if [[ $lines -ne 1 || $output != *"needs a graphical display"*"xvfb-run"* ]]; then
    echo "DISPLAY=$case: unexpected output:"; printf '%s\n' "$output"; exit 1
  fi
done
echo "explains the missing display in one sentence"
