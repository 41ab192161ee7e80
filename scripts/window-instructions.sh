#!/usr/bin/env bash
# Instructions a tick of a window process, counted by callgrind (exact for
# the same binary and inputs, where time is too noisy): instrumentation off
# through the start and a settling period, then on for a measuring period;
# all threads' instructions in that period over the ticks in it (the calls
# of the function named by --tick), on a virtual X display (xvfb-run).
#
#   scripts/window-instructions.sh [--binary FILE] [--tick NAME] [--settle S] [--seconds S]
#                                  -- [program options]
#
# Prints "window instructions: N a tick over T ticks".
set -euo pipefail
cd "$(dirname "$0")/.."
binary=build/release/korvex-tool
tick='CZentraGearShiftDlg::Tick()'
settle=15
seconds=20
while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary=$2; shift 2 ;;
    --tick) tick=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --) shift; break ;;
    *)
      echo "usage: $0 [--binary FILE] [--tick NAME] [--settle S] [--seconds S] -- [program options]" >&2
      exit 2 ;;
  esac
done

work=$(mktemp -d)
trap '[ -n "${KORVEX_KEEP_DUMP:-}" ] || rm -rf "$work"' EXIT
xvfb-run -a sh -c 'echo $$ > "$0"; exec "$@"' "$work/pid" \
  valgrind --tool=callgrind --instr-atstart=no --separate-threads=no \
  --callgrind-out-file="$work/out.%p" "$binary" "$@" >"$work/log" 2>&1 &
runner=$!
for _ in $(seq 100); do [ -s "$work/pid" ] && break; sleep 0.1; done
pid=$(cat "$work/pid")
sleep "$settle"
callgrind_control -i on "$pid" >/dev/null
sleep "$seconds"
callgrind_control -i off "$pid" >/dev/null
callgrind_control -d "$pid" >/dev/null
kill "$pid"
wait "$runner" || true

# The dump of the measuring period: the file with the most events. Its
# totals line holds the instructions; the ticks are the calls into the
# tick function (name compression: "(id) name" once, "(id)" after).
dump=$(ls -S "$work"/out.* | head -1)
[ -n "${KORVEX_KEEP_DUMP:-}" ] && echo "dump: $dump" >&2
awk -v tick="$tick" '
  /^totals:/ { ir = $2 }
  /^c?fn=/ {
    line = $0; sub(/^c?fn=/, "", line)
    if (match(line, /^\([0-9]+\)/)) {
      id = substr(line, RSTART, RLENGTH); rest = substr(line, RLENGTH + 2)
      if (rest != "") name[id] = rest
      cur = (id in name) ? name[id] : ""
    } else cur = line
    if ($0 ~ /^cfn=/) callee = cur
  }
  /^calls=/ { split($0, f, /[= ]/); if (index(callee, tick) > 0 && callee !~ /'"'"'/) ticks += f[2] }
  END {
    if (ticks > 0) printf "window instructions: %d a tick over %d ticks\n", ir / ticks, ticks
    else print "window instructions: nan (no ticks counted)"
  }' "$dump"
