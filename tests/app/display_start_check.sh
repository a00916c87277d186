#!/usr/bin/env bash
# Where the program cannot run on the display it is given, it says why in one
# sentence, in words a user understands, and exits with code 1: no display,
# one that does not answer, a display plugin that is not installed or does
# not start, an X display whose colour depth Qt cannot paint on. Where the
# depth can be painted on, it starts and paints without a complaint.
#
# display_start_check.sh PROGRAM NAME without-server|with-server
#   without-server: the cases that need no X server;
#   with-server:    the cases on X servers of their own (Xvfb at several depths).
set -u
source "$(dirname "$0")/../../scripts/lib/x-server.sh"
program=$1 name=$2 mode=$3
failures=0
work=$(mktemp -d)
# Each case's server ends with its case; the folder with the script.
session_trap() {
  x_session_trap
  trap 'x_session_stop; rm -rf "$work"' EXIT
}
session_trap
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The X11 plugin needs this library and the program does not: an empty file
# in its place makes the plugin one that is installed and cannot be loaded.
mkdir "$work/broken" && : >"$work/broken/libxcb-icccm.so.4"

fail() { echo "FAIL $case_name: $*"; failures=$((failures + 1)); }

# Only the display each case names: none of the desktop's this runs in.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE

# refused NAME SERVER "ENV..." "ARGS..." "WORDS|WORDS..."
# Runs the program with the display SERVER (none: none named; dead: one
# named that does not answer; a depth: an Xvfb of that depth) and the
# environment ENV, and wants exit code 1 and one line holding every WORDS.
refused() {
  case_name=$1
  local server=$2 environment=$3 arguments=$4 words=$5 display output status lines word before=$failures
  case $server in
    none) display=() ;;
    dead) display=(DISPLAY=:987) ;;
    *) # shellcheck disable=SC2086  # "8 -cc 4": the depth, then Xvfb's own arguments
       x_server_start 1024x768 $server >/dev/null || { fail "no Xvfb at depth $server"; return; }
       display=("DISPLAY=$X_DISPLAY") ;;
  esac
  # shellcheck disable=SC2086  # the environment and arguments are words
  output=$(env "${display[@]}" $environment timeout 20 "$program" $arguments 2>&1)
  status=$?
  lines=$(printf '%s\n' "$output" | grep -c . || true)
  [[ $status -eq 1 ]] || fail "exit status $status, not 1"
  [[ $lines -eq 1 ]] || fail "$lines lines, not one sentence"
  IFS='|' read -r -a words <<<"$words"
  for word in "${words[@]}"; do
    [[ $output == *"$word"* ]] || fail "no '$word' in what it said"
  done
  if ((failures > before)); then printf '%s\n' "$output" | head -5; else echo "ok   $case_name: $output"; fi
  [[ $server == none || $server == dead ]] || x_session_stop
  session_trap
}

# paints DEPTH: on an Xvfb of that depth the window shows and is painted
# without a complaint from Qt's painter (at 8 bits every paint complains).
paints() {
  case_name="paints at depth $1"
  local before=$failures
  x_server_start 1024x768 "$1" >/dev/null || { fail "no Xvfb at depth $1"; return; }
  DISPLAY=$X_DISPLAY "$program" >"$work/out" 2>&1 &
  local app=$!
  if ! DISPLAY=$X_DISPLAY timeout 20 xdotool search --sync --onlyvisible --name "$name" >/dev/null; then
    fail "no window within 20 s"
  fi
  # The demonstration's first frames are painted within this.
  sleep 2
  kill -0 "$app" 2>/dev/null || fail "the program ended"
  x_end_child "$app"
  if grep -q -e QPainter -e "cannot draw" "$work/out"; then fail "it complained:"; head -3 "$work/out"; fi
  ((failures > before)) || echo "ok   $case_name"
  x_session_stop
  session_trap
}

if [[ $mode == without-server ]]; then
  refused "no display named"      none "" "" "needs a graphical display|xvfb-run"
  refused "a display that does not answer" dead "" "" "needs a graphical display|xvfb-run"
  refused "an unknown plugin, no display" none "QT_QPA_PLATFORM=nosuch" "" \
    "$name cannot start|display plugin 'nosuch'|not installed|unset QT_QPA_PLATFORM|xcb"
  refused "the X11 plugin broken"  dead "LD_LIBRARY_PATH=$work/broken" "" \
    "$name cannot start|display plugin 'xcb' is installed but could not be started|reinstall"
else
  refused "an unknown plugin by the environment" 24 "QT_QPA_PLATFORM=nosuch" "" \
    "$name cannot start|display plugin 'nosuch'|not installed|unset QT_QPA_PLATFORM|xcb"
  refused "an unknown plugin by the option" 24 "" "-platform nosuch" \
    "$name cannot start|display plugin 'nosuch'|not installed|leave out -platform|xcb"
  refused "8-bit pseudo colour"  8 "" "" "$name cannot draw on this display|256 colours|8-bit colour|24-bit colour"
  refused "8-bit true colour"    "8 -cc 4" "" "" "$name cannot draw on this display|8-bit colour|24-bit colour"
  for depth in 15 16 24 30; do paints $depth; done
fi
((failures == 0))
