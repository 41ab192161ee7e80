#!/usr/bin/env bash
# The speed figures, from an optimised build:
#  - the gear-zone search as the program runs it against the rules
#    transcribed cell by cell, side by side in the same run: seeding
#    candidates per 40 ms of each and their ratio (and the scorer alone);
#  - the window's call with its draws inlined against the same call
#    drawing through a DrawFn, with their ratio;
#  - headless lever work in H8 and sequential mode, as times real time
#    (KORVEX_BENCH_MINUTES of virtual time, default 10);
#  - with --window, also the idle window against the least a window with
#    the same tick costs (bench/window_floor), measured in the same run, at
#    125 and 1,000 status reports a second, each figure beside its goal:
#    the CPU share of both (scripts/window-cpu.sh: all threads, from the
#    scheduler's account) as the median of three alternating pairs, and the
#    ratio as the median of the three pairs' ratios; the wake-ups a second
#    and resident memory of the same runs; and the instructions a tick of
#    both, counted by callgrind (scripts/window-instructions.sh), and their
#    ratio. Then, for information, the CPU share during a calibration, in
#    sequential mode and without a shifter.
#    --against FILE measures another build of the program (e.g. main's)
#    in the same runs, alternating with the two: a before and after.
#
#    KORVEX_BENCH_WINDOW_SECONDS sets each window measurement's period
#    (default 30; callgrind's is two thirds of it).
#
#   scripts/bench.sh [--window [--against FILE]]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target korvex_bench korvex-tool korvex_window_floor \
  >/dev/null
build/release/korvex_bench \
  --benchmark_filter='FastAgainstReference|InlinedAgainstDrawFn|HeadlessLeverWork' --benchmark_min_time=2
[ "${1:-}" = "--window" ] || exit 0
against=""
if [ "${2:-}" = "--against" ]; then against=$(realpath "$3"); fi

floor_bin=build/release/korvex_window_floor
secs=${KORVEX_BENCH_WINDOW_SECONDS:-30}
cpu() { scripts/window-cpu.sh --seconds "$secs" "$@"; }
instructions() { scripts/window-instructions.sh --seconds $((secs * 2 / 3)) "$@"; }
share() { sed -n 's/^window CPU: \([0-9.]*\) %.*/\1/p'; }
wakes() { sed -n 's/.*, \([0-9.]*\) wake-ups.*/\1/p'; }
resident() { sed -n 's/.*, \([0-9.]*\) MB resident.*/\1/p'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "nan") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0 && a != "nan") printf "%.2f", a / b; else print "nan" }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r != "nan" && r + 0 <= g + 0) ? "met" : "NOT met" }'; }

echo
echo "idle window (lever still, H8) against the bare window with the same tick, same run:"
# rate, CPU goal, instructions goal (ratios to the bare window)
for row in "125 1.35 2.0" "1000 1.5 2.5"; do
  set -- $row
  rate=$1 cpu_goal=$2 instr_goal=$3
  f=() p=() o=() pr=() or=() fw=() pw=() ow=() fm=() pm=() om=()
  for pair in 1 2 3; do
    line=$(cpu --binary "$floor_bin")
    f+=("$(share <<<"$line")") fw+=("$(wakes <<<"$line")") fm+=("$(resident <<<"$line")")
    line=$(cpu -- --simulate --report-rate "$rate")
    p+=("$(share <<<"$line")") pw+=("$(wakes <<<"$line")") pm+=("$(resident <<<"$line")")
    pr+=("$(ratio "${p[-1]}" "${f[-1]}")")
    if [ -n "$against" ]; then
      line=$(cpu --binary "$against" -- --simulate --report-rate "$rate")
      o+=("$(share <<<"$line")") ow+=("$(wakes <<<"$line")") om+=("$(resident <<<"$line")")
      or+=("$(ratio "${o[-1]}" "${f[-1]}")")
    fi
  done
  printf '%5d reports a second, CPU (%% of a core, median of 3 pairs): program %s, bare window %s, ratio %s (pairs %s; goal at most %s: %s)\n' \
    "$rate" "$(median "${p[@]}")" "$(median "${f[@]}")" "$(median "${pr[@]}")" "${pr[*]}" "$cpu_goal" \
    "$(verdict "$(median "${pr[@]}")" "$cpu_goal")"
  printf '      wake-ups a second: program %s, bare window %s; resident MB: program %s, bare window %s\n' \
    "$(median "${pw[@]}")" "$(median "${fw[@]}")" "$(median "${pm[@]}")" "$(median "${fm[@]}")"
  if [ -n "$against" ]; then
    printf '      --against: CPU %s, ratio %s (pairs %s), wake-ups %s, resident MB %s\n' \
      "$(median "${o[@]}")" "$(median "${or[@]}")" "${or[*]}" "$(median "${ow[@]}")" "$(median "${om[@]}")"
  fi
  instr() { sed -n 's/^window instructions: \([0-9]*\) a tick.*/\1/p'; }
  fi_=$(instructions --binary "$floor_bin" --tick 'FloorWindow::Tick()' | instr)
  pi=$(instructions -- --simulate --report-rate "$rate" | instr)
  printf '      instructions a tick (callgrind): program %s, bare window %s, ratio %s (goal at most %s: %s)\n' \
    "${pi:-nan}" "${fi_:-nan}" "$(ratio "${pi:-nan}" "${fi_:-nan}")" "$instr_goal" \
    "$(verdict "$(ratio "${pi:-nan}" "${fi_:-nan}")" "$instr_goal")"
  if [ -n "$against" ]; then
    oi=$(instructions --binary "$against" -- --simulate --report-rate "$rate" | instr)
    printf '      --against: instructions a tick %s, ratio %s\n' "${oi:-nan}" "$(ratio "${oi:-nan}" "${fi_:-nan}")"
  fi
done
echo
echo "for information, the CPU share of:"
echo "calibration (--demo):    $(cpu -- --simulate --demo)"
echo "lever still, sequential: $(cpu -- --sequential)"
echo "no shifter:              $(cpu)"
