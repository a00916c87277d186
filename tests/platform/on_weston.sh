#!/usr/bin/env bash
# Runs a test program as a client of a private headless weston (no input seat)
# on Qt's Wayland platform, with its own runtime folder and socket, and ends
# the compositor afterwards, also when interrupted. Exits with the program's
# status (weston and Qt's Wayland plugin are among the test packages).
#
#   on_weston.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
[[ $# -gt 0 ]] || { echo "usage: $0 PROGRAM [ARGUMENTS...]" >&2; exit 2; }

runtime=$(mktemp -d "${TMPDIR:-/tmp}/ag-weston.XXXXXX")
chmod 700 "$runtime"
socket=ag-test
compositor=""
finish() {
  if [[ -n "$compositor" ]]; then
    kill "$compositor" 2>/dev/null
    wait "$compositor" 2>/dev/null
  fi
  rm -rf "$runtime"
}
trap finish EXIT
trap 'exit 130' INT TERM

# --no-config keeps any weston.ini of the user's out.
(cd "$runtime" && exec env -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so \
  --no-config --use-pixman --idle-time=0 --socket="$socket" --width=1024 --height=768) >"$runtime/weston.log" 2>&1 &
compositor=$!

# Clients may connect once the socket exists; weston serves them when it is up.
for _ in $(seq 100); do
  [[ -S "$runtime/$socket" ]] && break
  if ! kill -0 "$compositor" 2>/dev/null; then break; fi
  sleep 0.1
done
if [[ ! -S "$runtime/$socket" ]]; then
  echo "weston did not come up within 10 s:" >&2
  tail -n 20 "$runtime/weston.log" >&2
  exit 1
fi

env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland "$@"
