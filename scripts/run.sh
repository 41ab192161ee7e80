#!/usr/bin/env bash
# Installs what building and running need, builds the program (the `run`
# preset: optimised, without tests) and runs it with the arguments given:
# with --simulate against the built-in simulated shifter, else against a real
# shifter. Without a display the program says so in one line and ends with
# status 1; `scripts/run.sh --headless --scenario scenarios/h8-calibration.json`
# runs the scripted H8 calibration without one. JOBS=N caps the build jobs
# (default: every core). `cmake --install build/run` installs what it built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --run
if [ ! -x build/run/korvex-tool ]; then
  echo "The first run builds korvex-tool, which takes a few minutes; later runs start at once." >&2
fi
# The build's lines are shown only when it fails: what the program says
# (one line without a display) is then all a run prints.
cmake --preset run >/dev/null
if ! cmake --build --preset run -j "${JOBS:-$(nproc)}" --target korvex-tool \
    >build/run/build.log 2>&1; then
  cat build/run/build.log >&2
  exit 1
fi
exec build/run/korvex-tool "$@"
