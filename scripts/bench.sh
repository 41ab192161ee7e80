#!/usr/bin/env bash
# The speed figures, from an optimised build:
#  - the gear-zone search as the program runs it against the rules
#    transcribed cell by cell, side by side in the same run: seeding
#    candidates per 40 ms of each and their ratio (and the scorer alone);
#  - the window's call with its draws inlined against the same call
#    drawing through a DrawFn, with their ratio;
#  - headless lever work in H8 and sequential mode, as times real time
#    (KORVEX_BENCH_MINUTES of virtual time, default 10);
#  - with --window, also the window's CPU share (scripts/window-cpu.sh):
#    first a bare Qt window with the same tick (bench/window_floor, the
#    least such a window costs on this machine), then the lever still at
#    125 and at 1,000 reports a second, each against its goal (1 % and 2 %
#    of a core) and as a ratio to the bare window measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target korvex_bench korvex-tool korvex_window_floor \
  >/dev/null
build/release/korvex_bench \
  --benchmark_filter='FastAgainstReference|InlinedAgainstDrawFn|HeadlessLeverWork' --benchmark_min_time=2
if [ "${1:-}" = "--window" ]; then
  share() { sed -n 's/^window CPU: \([0-9.]*\) %.*/\1/p'; }
  # The oracle: a bare window with the tick, its pause and the turning cross.
  floor=$(scripts/window-cpu.sh --binary build/release/korvex_window_floor | share)
  echo "bare window with the same tick: ${floor:-nan} % of a core"
  # The idle window at both report rates of the simulated shifter, against
  # its goal: the reader's wake-ups grow with the rate.
  for row in "125 1" "1000 2"; do
    set -- $row
    measured=$(scripts/window-cpu.sh -- --simulate --report-rate "$1" | share)
    awk -v rate="$1" -v goal="$2" -v share="${measured:-nan}" -v floor="${floor:-nan}" 'BEGIN {
      ratio = (floor + 0 > 0) ? sprintf("%.2f", share / floor) : "nan"
      printf "lever still, H8, %4d reports a second: %s %% of a core, %s x the bare window " \
        "(goal: at most %s %%, %s)\n",
        rate, share, ratio, goal, (share + 0 <= goal + 0 && share != "nan") ? "met" : "NOT met" }'
  done
  echo "calibration (--demo):";    scripts/window-cpu.sh -- --simulate --demo
  echo "lever still, sequential:"; scripts/window-cpu.sh -- --sequential
  echo "no shifter:";              scripts/window-cpu.sh
fi
