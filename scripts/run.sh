#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh normal >/dev/null
source build/program-identity.sh
exec "./build/src/app/$AG_EXECUTABLE" "$@"
