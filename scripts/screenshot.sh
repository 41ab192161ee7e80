#!/usr/bin/env bash
# Takes docs/screenshot.png: the tool against the simulated shifter, whose
# lever a script walks through the gates so the map shows an H8 calibration
# in progress. Runs on a virtual X display (xvfb-run); builds if needed.
#   scripts/screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
if [ ! -x "$build/korvex-tool" ]; then
  if [ "$build" = build/release ]; then
    cmake --preset release >/dev/null
  else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)" --target korvex-tool
fi
out="$PWD/docs/screenshot.png"
mkdir -p docs
export KORVEX_TOOL="$PWD/$build/korvex-tool" KORVEX_SHOT="$out"
xvfb-run -a -s "-screen 0 1200x520x24 -dpi 96" bash -c '
  "$KORVEX_TOOL" --demo &
  pid=$!
  sleep "${KORVEX_SHOT_DELAY:-45}"
  import -window root "$KORVEX_SHOT"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
'
echo "wrote $out"
