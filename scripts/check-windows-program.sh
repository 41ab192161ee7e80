#!/usr/bin/env bash
# The Windows program run as a user would, under wine: --version, the six
# shipped scenarios' event logs byte for byte against the Linux ones (also in
# German), --simulate --dump, --save, --restore, --record, --replay and
# --bug-report, --games-see's tables, and the actions' statuses without a shifter
# and for a usage error.
#   scripts/check-windows-program.sh PROGRAM.com
# WINEPREFIX names a prepared prefix (scripts/wine-prefix.sh start).
set -euo pipefail
program=${1:?usage: $0 PROGRAM.com}
here=$(cd "$(dirname "$0")/.." && pwd)
wine64=${WINE64:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
export WINEDEBUG=${WINEDEBUG--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES-mscoree,mshtml=}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "windows program: $*" >&2; failed=1; }

# Output is compared through files: wine's standard streams are in text mode.
run() { # STATUS NAME ARGS...: runs the program, its output in $work/NAME.out
  local want=$1 name=$2 got=0
  shift 2
  "$wine64" "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null || got=$?
  if [[ $got != "$want" ]]; then
    fail "$name: status $got, not $want"
    sed 's/^/  /' "$work/$name.err" >&2
  fi
}

run 0 version --version
grep -q "^korvex-tool [0-9]" "$work/version.out" || fail "--version printed $(cat "$work/version.out")"

for scenario in "$here"/scenarios/*.json; do
  name=$(basename "$scenario" .json)
  for language in en de; do
    LANGUAGE=$language run 0 "$name-$language" --headless --scenario "$scenario" \
      --events "$work/$name-$language.jsonl"
    cmp -s "$work/$name-$language.jsonl" "$here/scenarios/$name.events.jsonl" ||
      fail "$name ($language): the event log differs from scenarios/$name.events.jsonl"
  done
done

run 0 dump --simulate --dump
grep -q "729K117B000123" "$work/dump.out" || fail "--simulate --dump showed no serial"
run 0 save --simulate --save "$work/saved.json"
grep -q '"serial"' "$work/saved.json" || fail "--simulate --save wrote no calibration file"
run 0 restore --simulate --restore "$work/saved.json"
# A name beyond ASCII: the arguments come as UTF-16 and are used as UTF-8.
run 0 save-utf8 --simulate --save "$work/kalibrierung-äöü-€.json"
grep -q '"serial"' "$work/kalibrierung-äöü-€.json" || fail "--save to a non-ASCII name wrote nothing"
run 0 restore-utf8 --simulate --restore "$work/kalibrierung-äöü-€.json"
# A link recorded, then replayed to the same values.
run 0 record --simulate --record "$work/link.rec" --dump
grep -q "^# korvex-tool" "$work/link.rec" || fail "--record wrote no recording"
run 0 replay --replay "$work/link.rec" --dump
cmp -s "$work/dump.out" "$work/replay.out" || fail "--replay --dump differs from --simulate --dump"
# The bug report: Windows's own lines, the dump, and a recording that replays.
run 0 report --simulate --bug-report "$work/r.txt"
for line in "== Versions" "korvex-tool [0-9]" "Windows [0-9]" "== HID class driver" \
  "== --dump --json (exit status 0)" "729K117B000123" "simulated, no device path"; do
  grep -q "$line" "$work/r.txt" || fail "--bug-report wrote no line like '$line'"
done
grep -qi "udev\|hidapi" "$work/r.txt" && fail "--bug-report on Windows speaks of udev or hidapi"
run 0 report-replay --replay "$work/r.txt" --dump
cmp -s "$work/dump.out" "$work/report-replay.out" || fail "the bug report replays to another dump"
run 0 report-out --simulate --bug-report -
grep -q "== HID class driver" "$work/report-out.out" || fail "--bug-report - wrote no report"
run 2 report-folder --simulate --bug-report "$work"
# Names beyond ASCII in a scenario's files: the recording it replays (named
# beside it), its event log and its snapshot folder.
mkdir "$work/Jörg €"
run 0 record-utf8 --simulate --record "$work/Jörg €/link.rec" --dump
cat >"$work/Jörg €/replayed.json" <<'EOF'
{"shifter": {"product": "main", "serial": 117250123, "firmware": "1.2", "mode": "h8"},
 "replay": "link.rec",
 "steps": [{"wait": 2500}, {"snapshot": "linked"}, {"close": true}]}
EOF
run 0 scenario-utf8 --headless --scenario "$work/Jörg €/replayed.json" \
  --events "$work/Jörg €/events.jsonl" --snapshots "$work/Jörg €/shots"
[[ -s "$work/Jörg €/events.jsonl" ]] || fail "a scenario beyond ASCII wrote no event log"
[[ -s "$work/Jörg €/shots/linked.png" ]] || fail "a scenario beyond ASCII wrote no snapshot"
# What games see of the simulated shifter, with each joystick fault: the same
# table as the Linux program's (tests/app/games_see/, which the Linux program
# test holds its own output to). The watch's stamps are the clock's, so the
# changes are left out of the comparison.
tables=$here/tests/app/games_see
for fault in plain wrong missing neutral no-nodes; do
  args=(--simulate --games-see --seconds 2)
  [[ $fault == plain ]] || args+=(--game-fault "${fault/no-nodes/none}")
  run 0 "games-$fault" "${args[@]}"
  sed -n '/^Gates and buttons:/,$p' "$work/games-$fault.out" | tr -d '\r' >"$work/games-$fault.txt"
  cmp -s "$work/games-$fault.txt" "$tables/$fault.txt" ||
    fail "--games-see ($fault): the table differs from tests/app/games_see/$fault.txt"
done
for fault in plain wrong; do
  args=(--simulate --games-see --seconds 2 --json)
  [[ $fault == plain ]] || args+=(--game-fault "$fault")
  run 0 "games-json-$fault" "${args[@]}"
  tr -d '\r' <"$work/games-json-$fault.out" | sed '/^  "changes": \[/,/^  \],$/d' \
    >"$work/games-$fault.json"
  cmp -s "$work/games-$fault.json" "$tables/$fault.json" ||
    fail "--games-see --json ($fault): the document differs from tests/app/games_see/$fault.json"
done
run 1 list --list
grep -q "no shifter found" "$work/list.err" || fail "--list without a shifter said $(cat "$work/list.err")"
run 2 usage --no-such-option

if ((failed)); then exit 1; fi
echo "windows program: $program passed"
