#!/usr/bin/env bash
# A huge screen and little memory: on a 7680 x 4320 screen with the address
# space limited to 500,000 KiB the maximised window's pictures cannot all be
# made. The program must say so in words a user understands (what, how large,
# what now), keep running, and draw normally once the window is smaller.
#
# usage: memory_limit_check.sh PROGRAM   (the program with printed reports)
set -u
source "$(dirname "$0")/../../scripts/lib/x-server.sh"
program=$1
work=$(mktemp -d)
x_session_trap
x_session_at_exit 'rm -rf "$work"'
x_server_start 7680x4320 24 || exit 1
x_wm_start openbox || exit 1
export DISPLAY=$X_DISPLAY

fail() {
  echo "memory limit check: $*"
  echo "--- program output:"; head -c 3000 "$work/out"; echo
  exit 1
}

(ulimit -v 500000 && exec "$program") >"$work/out" 2>&1 &
app=$!
x_session_at_exit "kill $app 2>/dev/null; wait $app 2>/dev/null"

deadline=$((SECONDS + 30))
until grep -q '^error report: ' "$work/out"; do
  kill -0 "$app" 2>/dev/null || { wait "$app"; fail "the program ended (exit code $?) before any report"; }
  ((SECONDS < deadline)) || fail "no error report within 30 s"
  sleep 0.2
done
sleep 1
kill -0 "$app" 2>/dev/null || { wait "$app"; fail "the program ended (exit code $?) after its report"; }
report=$(grep -m1 '^error report: ' "$work/out")
pattern='^error report: There is not enough memory for the (drawing area|off-screen picture) at [0-9]+ x [0-9]+ pixels \([0-9]+\.[0-9] MB\)\. .* keeps its previous size and picture, and the program goes on; a smaller window will work\.$'
[[ $report =~ $pattern ]] || fail "the report does not say what, how large and what now: '$report'"
echo "$report"

window=$(xdotool search --sync --onlyvisible --pid "$app" | head -1)
[[ -n $window ]] || fail "no window"
# The client area on the screen, as X, Y, WIDTH, HEIGHT.
client_area() {
  local info
  info=$(xwininfo -id "$window")
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
}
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
  ((WIDTH < 2000)) && break
done
((WIDTH < 2000)) || fail "the window did not get smaller (${WIDTH} x ${HEIGHT})"
sleep 2  # its layout and settle period
# A left click on the drawing area starts the figure.
xdotool mousemove --window "$window" 400 250 click 1
sleep 0.7
shot() {
  import -window root -crop "$((WIDTH - 316))x$((HEIGHT - 76))+$((X + 242))+$((Y + 33))" "$work/$1.png" 2>/dev/null
  convert "$work/$1.png" -fill black +opaque 'rgb(0,255,0)' -format '%[fx:mean*w*h/3]' info: 2>/dev/null
}
first=$(shot first)
sleep 0.4
second=$(shot second)
kill -0 "$app" 2>/dev/null || { wait "$app"; fail "the program ended (exit code $?) in the smaller window"; }
[[ ${first%.*} -gt 500 && ${second%.*} -gt 500 ]] || fail "no figure in the smaller window (lime: ${first:-?}, ${second:-?})"
cmp -s <(convert "$work/first.png" rgb:-) <(convert "$work/second.png" rgb:-) &&
  fail "the figure does not move in the smaller window"
reports=$(grep -c '^error report: ' "$work/out")
echo "the program went on after $reports report(s) and draws in a ${WIDTH} x ${HEIGHT} window"
