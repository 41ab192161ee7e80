#!/usr/bin/env bash
# Fails when an include line runs back up the layers. The folders form one
# order, each including only its own layer and those below:
#
#   platform, i18n, json <- link <- res <- zones <- display <- shell <- session <- cli
#            <- the adapters and programs (simulated_shifter, manual_ports,
#               qt_text, desktop, hidraw, headless, recording, winhid, app, and
#               win32, the Windows files of any layer)
#
# tests/, bench/ and fuzz/ may include anything. The arrows that still run
# back up are listed below, each as "file -> included header"; a new one
# fails, and so does an entry that no longer occurs (take it out).
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=(
  [platform]=0 [i18n]=0 [json]=0 [link]=1 [res]=2 [zones]=3 [display]=4 [shell]=5 [session]=6 [cli]=7
  [simulated_shifter]=8 [manual_ports]=8 [qt_text]=8 [desktop]=8 [hidraw]=8 [headless]=8 [recording]=8
  [winhid]=8 [app]=8 [win32]=8
)

# Arrows still allowed (none may be added).
allowed=(
  # The terminal actions' options are read with the program's command-line
  # helpers.
  "cli/cli_options.cpp -> app/command_line.h"
)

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
