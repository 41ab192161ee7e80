#!/usr/bin/env bash
# Installs what building and running need, builds the program (the `run`
# preset: optimised, without tests) and runs it: with --simulate against the
# built-in simulated shifter, else against a real shifter. Without a display
# it runs the scripted H8 calibration headless and prints its event log
# instead. `cmake --install build/run` installs what it built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --run
if [ ! -x build/run/korvex-tool ]; then
  echo "The first run builds korvex-tool, which takes a few minutes; later runs start at once." >&2
fi
cmake --preset run >/dev/null
cmake --build --preset run -j "$(nproc)" --target korvex-tool
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: running scenarios/h8-calibration.json headless (snapshots in build/run/snapshots)" >&2
  mkdir -p build/run/snapshots
  exec build/run/korvex-tool --headless --scenario scenarios/h8-calibration.json \
       --snapshots build/run/snapshots
fi
exec build/run/korvex-tool "$@"
