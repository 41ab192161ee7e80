#!/usr/bin/env bash
# The speed figures, from an optimised build:
#  - the gear-zone search as the program runs it against the rules
#    transcribed cell by cell, side by side in the same run: seeding
#    candidates per 40 ms of each and their ratio (and the scorer alone);
#  - the window's call with its draws inlined against the same call
#    drawing through a DrawFn, with their ratio;
#  - headless lever work in H8 and sequential mode, as times real time
#    (KORVEX_BENCH_MINUTES of virtual time, default 10);
#  - with --window, also the window's CPU share (scripts/window-cpu.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target korvex_bench korvex-tool >/dev/null
build/release/korvex_bench \
  --benchmark_filter='FastAgainstReference|InlinedAgainstDrawFn|HeadlessLeverWork' --benchmark_min_time=2
if [ "${1:-}" = "--window" ]; then
  echo "lever still, H8:";         scripts/window-cpu.sh -- --simulate
  echo "calibration (--demo):";    scripts/window-cpu.sh -- --simulate --demo
  echo "lever still, sequential:"; scripts/window-cpu.sh -- --sequential
  echo "no shifter:";              scripts/window-cpu.sh
fi
