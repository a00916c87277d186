#!/usr/bin/env bash
# Configures and builds one variant of CMakePresets.json: "normal" into build/,
# "release" (as packaged) into build-release/, "asan" (Address- and
# UndefinedBehaviorSanitizer) into build-asan/, "tsan" (ThreadSanitizer) into
# build-tsan/. Warnings are errors here, as in CI; a plain cmake leaves them
# warnings. Targets after the variant build only those (scripts/test.sh builds
# ag_thread_tests alone in build-tsan/).
set -euo pipefail
cd "$(dirname "$0")/.."
variant=${1:-normal}
case "$variant" in
  normal | release | asan | tsan) ;;
  *) echo "usage: $0 [normal|release|asan|tsan] [target...]" >&2; exit 2 ;;
esac
shift $(($# > 0 ? 1 : 0))
targets=()
[[ $# -gt 0 ]] && targets=(--target "$@")
cmake --preset "$variant" -DAG_WERROR=ON >/dev/null
cmake --build --preset "$variant" -j"$(nproc)" "${targets[@]}"
