#!/usr/bin/env bash
# Installs what is missing, builds the release program and runs it: with
# --simulate against the built-in simulated shifter, else against a real
# shifter. Without a display it runs the scripted H8 calibration headless and
# prints its event log instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target korvex-tool
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: running scenarios/h8-calibration.json headless (snapshots in build/release/snapshots)" >&2
  mkdir -p build/release/snapshots
  exec build/release/korvex-tool --headless --scenario scenarios/h8-calibration.json \
       --snapshots build/release/snapshots
fi
exec build/release/korvex-tool "$@"
