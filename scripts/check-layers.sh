#!/usr/bin/env bash
# Fails when an include line runs back up the layers. The folders form one
# order, each including only its own layer and those below:
#
#   platform, i18n, json <- link <- res <- zones <- calibration <- display <- shell
#            <- session <- cli
#            <- the adapters and programs (simulated_shifter, manual_ports,
#               qt_text, desktop, hidraw, headless, recording, winhid, app, and
#               win32, the Windows files of any layer)
#
# tests/, bench/ and fuzz/ may include anything. An arrow that has to run
# back up for a while is listed below, as "file -> included header"; any
# other fails, and so does an entry that no longer occurs (take it out).
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=(
  [platform]=0 [i18n]=0 [json]=0 [link]=1 [res]=2 [zones]=3 [calibration]=4 [display]=5 [shell]=6 [session]=7 [cli]=8
  [simulated_shifter]=9 [manual_ports]=9 [qt_text]=9 [desktop]=9 [hidraw]=9 [headless]=9 [recording]=9
  [winhid]=9 [app]=9 [win32]=9
)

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
    [[ -v rank[$to] ]] || continue
    if ((rank[$to] > rank[$from])); then
      arrow="$file -> $header"
      if [[ -v isAllowed[$arrow] ]]; then
        seen[$arrow]=1
      else
        echo "layer check: $arrow runs back up ($from may not include $to)" >&2
        failed=1
      fi
    fi
  done < <(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' "$file")
done < <(find "${!rank[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)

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
