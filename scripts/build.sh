#!/usr/bin/env bash
# Configures and builds one variant of CMakePresets.json: "normal" into build/,
# "release" (as packaged) into build-release/, "asan" (Address- and
# UndefinedBehaviorSanitizer) into build-asan/. Warnings are errors here, as in
# CI; a plain cmake leaves them warnings.
set -euo pipefail
cd "$(dirname "$0")/.."
variant=${1:-normal}
case "$variant" in
  normal | release | asan) ;;
  *) echo "usage: $0 [normal|release|asan]" >&2; exit 2 ;;
esac
cmake --preset "$variant" -DAG_WERROR=ON >/dev/null
cmake --build --preset "$variant" -j"$(nproc)"
