#!/usr/bin/env bash
# Runs a command inside a fresh X server (Xvfb, 1600 x 1000, 24 bits) with a
# window manager (openbox), then takes both down again, also when interrupted.
# Exits with the command's status.
set -uo pipefail
source "$(dirname "$0")/lib/x-server.sh"
[[ $# -gt 0 ]] || { echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2; }

x_session_trap
x_server_start 1600x1000 24 || exit 1
x_wm_start openbox || exit 1
x_run "$@"
