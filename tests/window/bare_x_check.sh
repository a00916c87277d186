#!/usr/bin/env bash
# On an X server with no window manager the program still opens filling the
# screen and is activated: its first layout after activation colours the
# panels (64, 221, 255) and the demonstration figure starts.
set -u
source "$(dirname "$0")/../../scripts/lib/x-server.sh"
program=$1
shot=$(mktemp --suffix=.png)
x_session_trap
x_session_at_exit 'rm -f "$shot"'
x_server_start 1024x768 24 || exit 1

DISPLAY=$X_DISPLAY "$program" >/dev/null 2>&1 &
app=$!
x_session_at_exit "x_end_child $app"
colour=""
lime=""
deadline=$((SECONDS + 20))
while ((SECONDS < deadline)); do
  sleep 0.25
  DISPLAY=$X_DISPLAY import -window root "$shot" 2>/dev/null || continue
  # A spot of the left panel below its controls, and the screen's far corner.
  colour=$(convert "$shot" -format '%[pixel:p{120,700}] %[pixel:p{1020,764}]' info: 2>/dev/null)
  lime=$(convert "$shot" -crop 600x600+300+80 -fill black +opaque 'rgb(0,255,0)' -format '%[fx:mean>0?1:0]' info: 2>/dev/null)
  [[ $colour == "srgb(64,221,255) srgb(64,221,255)" && $lime == 1 ]] && break
done
if [[ $colour != "srgb(64,221,255) srgb(64,221,255)" || ${lime:-0} != 1 ]]; then
  echo "without a window manager: panel colours '$colour', lime figure: ${lime:-none}"
  cp "$shot" "${TMPDIR:-/tmp}/bare-x-failure.png" && echo "screenshot: ${TMPDIR:-/tmp}/bare-x-failure.png"
  exit 1
fi
echo "fills the screen, activated and laid out, figure drawn, without a window manager"
