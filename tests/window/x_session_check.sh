#!/usr/bin/env bash
# scripts/with-x-session.sh: sessions started at the same moment each get a
# display of their own, the command sees it, and TERM sent to a session ends
# its command, window manager and server, leaving the other session alone;
# x_end_child ends only children; a display number's lock is kept.
set -u
script=$(dirname "$0")/../../scripts/with-x-session.sh
dir=$(mktemp -d)
sessions=()
trap 'kill "${sessions[@]}" 2>/dev/null; wait; rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }

for n in 1 2; do
  bash "$script" bash -c "echo \"\$DISPLAY \$\$\" >$dir/started$n.tmp && mv $dir/started$n.tmp $dir/started$n && exec sleep 300" &
  sessions+=($!)
done
deadline=$((SECONDS + 60))
until [[ -e $dir/started1 && -e $dir/started2 ]]; do
  ((SECONDS < deadline)) || fail "the sessions' commands did not start within 60 s"
  sleep 0.05
done
read -r display1 command1 <"$dir/started1"
read -r display2 command2 <"$dir/started2"
[[ $display1 == :* && $display2 == :* ]] || fail "displays '$display1' and '$display2'"
[[ $display1 != "$display2" ]] || fail "both sessions on $display1"
server1=$(pgrep -P "${sessions[0]}" -x Xvfb)
wm1=$(pgrep -P "${sessions[0]}" -x openbox)
[[ -n $server1 && -n $wm1 ]] || fail "session 1 shows no server ($server1) or window manager ($wm1)"

kill -TERM "${sessions[0]}"
wait "${sessions[0]}"
status=$?
# Waited for, its number may go to another process: the exit trap leaves it.
sessions=("${sessions[1]}")
[[ $status -eq 143 ]] || fail "a session ended by TERM exits with $status, not 143"
for pid in "$command1" "$server1" "$wm1"; do
  kill -0 "$pid" 2>/dev/null && fail "process $pid ($(ps -o comm= -p "$pid")) outlives its session"
done
DISPLAY=$display1 xdpyinfo >/dev/null 2>&1 && fail "$display1 still answers after its session ended"
DISPLAY=$display2 xdpyinfo >/dev/null 2>&1 || fail "ending session 1 took $display2 down too"
echo "two sessions on $display1 and $display2; TERM ended command, window manager and server of the first"

# A session's end ends only its own children: a process number it started
# once may belong to another process by then, and that one stays.
source "$(dirname "$0")/../../scripts/lib/x-server.sh"
# From here on servers start in this shell too: a failure ends them first.
trap 'kill "${sessions[@]}" 2>/dev/null; x_session_stop; wait; rm -rf "$dir"' EXIT
sleep 30 &
own=$!
other=$(bash -c 'sleep 30 >/dev/null 2>&1 & echo $!')
# Running, not ended and waiting to be reaped.
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}
x_end_child "$own"
alive "$own" && fail "x_end_child left its own child $own running"
x_end_child "$other"
sleep 0.2
alive "$other" || fail "x_end_child ended $other, which is not its child"
kill "$other"
echo "x_end_child ends its own child and leaves another process alone"

# A server's display number: the lock of a number another session holds is
# respected, and the server holds the lock of its own number from its start
# to its very end. RANDOM is seeded so that the first number tried is one
# this check holds and the next one is free.
for seed in $(seq 1 50); do
  RANDOM=$seed
  first=$((100 + RANDOM % 900))
  next=$((100 + (first - 100 + 1) % 900))
  exec {held}<"$(x_display_lock "$first")"
  flock -n "$held" && flock -n "$(x_display_lock "$next")" true && break
  exec {held}<&-
done
RANDOM=$seed
x_server_start 640x480 24 >/dev/null || fail "no server with :$first held"
exec {held}<&-
[[ $X_DISPLAY == ":$next" ]] || fail "with :$first held the server took $X_DISPLAY, not :$next"
flock -n "$X_DISPLAY_LOCKS/$next" true && fail "the server on $X_DISPLAY does not hold its number's lock"
server=$X_SERVER_PID
x_session_stop
kill -0 "$server" 2>/dev/null && fail "the server $server outlives x_session_stop"
flock -n "$X_DISPLAY_LOCKS/$next" true || fail "the lock of :$next is still held after its server ended"
echo "a held display number is skipped; a server holds its own number's lock to its end"

# A window manager that does not take the screen: the report says what the
# server is doing then, so a fault of the server and one of the window
# manager tell apart.
x_server_start 640x480 24 >/dev/null || fail "no server for the window manager's report"
# The server does not reset when its last client leaves (a reset drops a
# client that is connecting at that moment): a root property one client set
# is still there for the next.
DISPLAY=$X_DISPLAY xprop -root -f AG_SESSION_CHECK 8s -set AG_SESSION_CHECK kept
sleep 0.3
DISPLAY=$X_DISPLAY xprop -root AG_SESSION_CHECK | grep -q '"kept"' ||
  fail "the server on $X_DISPLAY reset when its last client left"
report=$(x_wm_start false 2>&1) && fail "x_wm_start took 'false' for a window manager"
[[ $report == *"its server (process $X_SERVER_PID) is "*"; it answers on $X_DISPLAY: yes"* ]] ||
  fail "the report of a window manager that ended says nothing of the server: $report"
x_session_stop
echo "the server keeps its state when its last client leaves; a window manager that ends at once is reported with its server's state"
