#!/usr/bin/env bash
# Builds the Debian package (build/package/korvex-tool_VERSION_amd64.deb),
# then runs its test: unpacked into a scratch root, files checked, the
# installed program run, lintian and appstreamcli on it. JOBS=N caps the
# build jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset package
cmake --build --preset package -j "${JOBS:-$(nproc)}"
ctest --preset package --no-tests=error
ls build/package/korvex-tool_*_amd64.deb
