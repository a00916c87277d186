#!/usr/bin/env bash
# Takes the README's picture, docs/screenshot.png: the program's window
# drawing its demonstration figure, on a private X server (1600 x 1000) with a
# window manager. Builds first where needed. AG_BUILD_DIR names another build
# folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${AG_BUILD_DIR:-build}
output=docs/screenshot.png

if [[ "${1:-}" != --inside-x-session ]]; then
  bash scripts/setup-deps.sh test
  if [[ -n "${AG_BUILD_DIR:-}" ]]; then
    cmake --build "$build" --target abstract-generator -j"$(nproc)" >/dev/null
  else
    bash scripts/build.sh normal >/dev/null
  fi
  mkdir -p docs
  exec bash scripts/with-x-session.sh bash scripts/screenshot.sh --inside-x-session
fi

# The program's name and window title, as the build wrote them.
source "$build/program-identity.sh"
program=$build/src/app/$AG_EXECUTABLE
title=$AG_TITLE

# Inside the X session: start the program, wait for its window and for lime
# in it, let the figure grow for a moment, then take the window.
unset QT_QPA_PLATFORM
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 100); do
  window=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "screenshot: the program showed no window" >&2; exit 1; }

shot=$(mktemp --suffix=.png)
lime_share=0
for _ in $(seq 100); do
  import -window "$window" "$shot"
  lime_share=$(convert "$shot" -alpha off -fill black +opaque '#00FF00' -fill white -opaque '#00FF00' \
    -format '%[fx:mean]' info:)
  awk -v share="$lime_share" 'BEGIN { exit !(share > 0.001) }' && break
  sleep 0.1
done
awk -v share="$lime_share" 'BEGIN { exit !(share > 0.001) }' ||
  { echo "screenshot: no demonstration figure within 10 s" >&2; rm -f "$shot"; exit 1; }

sleep 1
import -window "$window" "$output"
rm -f "$shot"
echo "screenshot: $output ($(identify -format '%w x %h' "$output"))"
