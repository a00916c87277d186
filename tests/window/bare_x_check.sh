#!/usr/bin/env bash
# On an X server with no window manager the program still opens filling the
# screen and is activated: its first layout after activation colours the
# panels (64, 221, 255) and the demonstration figure starts.
set -u
program=$1
display=""
for number in $(seq 150 190); do
  if [[ ! -e /tmp/.X${number}-lock && ! -e /tmp/.X11-unix/X${number} ]]; then display=":$number"; break; fi
done
[[ -n "$display" ]] || { echo "no free X display number"; exit 1; }
shot=$(mktemp --suffix=.png)
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$shot"' EXIT
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

DISPLAY=$display "$program" >/dev/null 2>&1 &
app=$!
colour=""
for _ in $(seq 40); do
  sleep 0.25
  DISPLAY=$display import -window root "$shot" 2>/dev/null || continue
  # A spot of the left panel below its controls, and the screen's far corner.
  colour=$(convert "$shot" -format '%[pixel:p{120,700}] %[pixel:p{1020,764}]' info: 2>/dev/null)
  lime=$(convert "$shot" -crop 600x600+300+80 -fill black +opaque 'rgb(0,255,0)' -format '%[fx:mean>0?1:0]' info: 2>/dev/null)
  [[ $colour == "srgb(64,221,255) srgb(64,221,255)" && $lime == 1 ]] && break
done
kill $app 2>/dev/null; wait $app 2>/dev/null
if [[ $colour != "srgb(64,221,255) srgb(64,221,255)" || ${lime:-0} != 1 ]]; then
  echo "without a window manager: panel colours '$colour', lime figure: ${lime:-none}"
  cp "$shot" "${TMPDIR:-/tmp}/bare-x-failure.png" && echo "screenshot: ${TMPDIR:-/tmp}/bare-x-failure.png"
  exit 1
fi
echo "fills the screen, activated and laid out, figure drawn, without a window manager"
