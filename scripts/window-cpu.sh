#!/usr/bin/env bash
# CPU of a window process as a share of one core, from the scheduler's own
# account of every thread (/proc/PID/task/*/schedstat: nanoseconds on a CPU
# and the times it was put on one, i.e. its wake-ups) over a measuring
# period, on a virtual X display (xvfb-run); and its resident memory at the
# end.
#
#   scripts/window-cpu.sh [--binary FILE] [--settle S] [--seconds S] -- [program options]
#
# e.g. scripts/window-cpu.sh -- --simulate          (lever still, H8)
#      scripts/window-cpu.sh -- --simulate --demo   (a calibration in progress)
#      scripts/window-cpu.sh -- --sequential        (lever still, sequential mode)
#      scripts/window-cpu.sh                        (no shifter)
# Prints "window CPU: P % of a core over S s, W wake-ups a second, R MB resident".
set -euo pipefail
cd "$(dirname "$0")/.."
binary=build/release/korvex-tool
settle=8
seconds=30
while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: $0 [--binary FILE] [--settle S] [--seconds S] -- [program options]" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program writes its own process id, then becomes the program.
xvfb-run -a sh -c 'echo $$ > "$0"; exec "$@"' "$work/pid" "$binary" "$@" >"$work/out" 2>&1 &
runner=$!
for _ in $(seq 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
pid=$(cat "$work/pid")

# One line per thread: its id, nanoseconds on a CPU, times put on one.
threads() { for f in /proc/"$pid"/task/*/schedstat; do
  t=${f%/schedstat}; echo "${t##*/} $(cat "$f" 2>/dev/null || echo 0 0 0)"; done; }
sleep "$settle"
threads >"$work/start"
sleep "$seconds"
threads >"$work/end"
rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
kill "$pid"
wait "$runner" || true

# A thread started within the period counts from 0; one that ended within
# it is missing from the end (the program's threads live as long as it).
awk -v s="$seconds" -v rss="${rss:-0}" '
  NR == FNR { ns[$1] = $2; runs[$1] = $4; next }
  { dns += $2 - ns[$1]; druns += $4 - runs[$1] }
  END { printf "window CPU: %.3f %% of a core over %d s, %.1f wake-ups a second, %.1f MB resident\n",
        100 * dns / 1e9 / s, s, druns / s, rss / 1024 }' "$work/start" "$work/end"
