#!/usr/bin/env bash
# Makes the Debian package: sets up what is missing, builds the release
# variant (build-release/) and runs CPack there. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh package
bash scripts/build.sh release >/dev/null
(cd build-release && cpack -G DEB >/dev/null)
ls "$PWD"/build-release/*.deb
