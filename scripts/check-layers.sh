#!/usr/bin/env bash
# Fails when an include line runs back up the layers or across from one
# branch to the other. Each folder includes its own files and those of the
# folders it stands on, directly or through others:
#
#   platform <- i18n, json
#     <- link <- session <- cli          (the terminal's actions)
#     <- games                           (what games see: the gate check)
#     <- res <- zones <- calibration <- display <- shell   (the dialog)
#   zones and calibration stand on link too, display on games, shell on games and link,
#   cli on games and json; nothing of the dialog's branch is below session or
#   cli, nor theirs below it;
#   <- the adapters and programs (simulated_shifter, manual_ports, qt_text,
#      desktop, hidraw, headless, recording, winhid, app, and win32, the Win32
#      window), on everything and on each other. A folder's *_win32 files
#      (Windows only) stand where its *_posix files do.
#
# tests/, bench/ and fuzz/ may include anything. An arrow that has to run
# back up for a while is listed below, as "file -> included header"; any
# other fails, and so does an entry that no longer occurs (take it out).
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder stands on directly.
declare -A on=(
  [platform]="" [i18n]="platform" [json]="platform"
  [link]="i18n" [session]="link" [cli]="session games json"
  [games]="i18n"
  [res]="i18n" [zones]="res link" [calibration]="zones link" [display]="calibration games"
  [shell]="display games link"
)
adapters=(simulated_shifter manual_ports qt_text desktop hidraw headless recording winhid app win32)

# Every folder a folder stands on, through others too.
declare -A below=()
reach() {
  local folder=$1 next
  for next in ${on[$folder]}; do
    if [[ " ${below[$2]-} " != *" $next "* ]]; then
      below[$2]+=" $next"
      reach "$next" "$2"
    fi
  done
}
for folder in "${!on[@]}"; do
  below[$folder]=""
  reach "$folder" "$folder"
done
declare -A isAdapter=()
for a in "${adapters[@]}"; do isAdapter[$a]=1; done

# May a file of from include a header of to?
allowed_include() {
  local from=$1 to=$2
  [[ $from == "$to" || -v isAdapter[$from] ]] && return 0
  [[ -v isAdapter[$to] ]] && return 1
  [[ " ${below[$from]} " == *" $to "* ]]
}

# Arrows still allowed (none may be added).
allowed=()

declare -A isAllowed=()
for a in "${allowed[@]}"; do isAllowed[$a]=1; done
declare -A seen=()

lines=0
failed=0
while IFS= read -r file; do
  from=${file%%/*}
  while IFS= read -r header; do
    lines=$((lines + 1))
    to=${header%%/*}
    [[ -v on[$to] || -v isAdapter[$to] ]] || continue
    if ! allowed_include "$from" "$to"; then
      arrow="$file -> $header"
      if [[ -v isAllowed[$arrow] ]]; then
        seen[$arrow]=1
      else
        echo "layer check: $arrow runs back up or across ($from may not include $to)" >&2
        failed=1
      fi
    fi
  done < <(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' "$file")
done < <(find "${!on[@]}" "${adapters[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)

if ((lines == 0)); then
  echo "layer check: no include line found; run from a checkout" >&2
  exit 1
fi
for a in "${allowed[@]}"; do
  if [[ ! -v seen[$a] ]]; then
    echo "layer check: '$a' is allowed but no longer occurs; take it off the list" >&2
    failed=1
  fi
done
if ((failed)); then exit 1; fi
echo "layer check: $lines include lines, ${#allowed[@]} allowed back-arrows"
