#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
# The build's own lines are kept back; a first build takes a minute or two.
echo "Building the program in build/ ..." >&2
log=$(mktemp)
if ! bash scripts/build.sh normal >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "The build failed; its output is above." >&2
  exit 1
fi
rm -f "$log"
source build/program-identity.sh
exec "./build/src/app/$AG_EXECUTABLE" "$@"
