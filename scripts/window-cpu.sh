#!/usr/bin/env bash
# CPU of the program's window process as a share of one core: user and
# system time from /proc/PID/stat over a measuring period, on a virtual X
# display (xvfb-run).
#
#   scripts/window-cpu.sh [--binary FILE] [--settle S] [--seconds S] -- [program options]
#
# e.g. scripts/window-cpu.sh -- --simulate          (lever still, H8)
#      scripts/window-cpu.sh -- --simulate --demo   (a calibration in progress)
#      scripts/window-cpu.sh -- --sequential        (lever still, sequential mode)
#      scripts/window-cpu.sh                        (no shifter)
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

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep "$settle"
start=$(ticks)
sleep "$seconds"
end=$(ticks)
kill "$pid"
wait "$runner" || true

hz=$(getconf CLK_TCK)
awk -v t=$((end - start)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "window CPU: %.2f %% of a core over %d s\n", 100 * t / hz / s, s }'
