#!/usr/bin/env bash
# A wine prefix for the HID tests: wine's HID bus reads hidraw nodes only
# with its SDL backend off. Made once per build folder.
# Usage: prepare-prefix.sh PREFIX WINE64 WINESERVER
set -euo pipefail
prefix=$1 wine=$2 wineserver=$3
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ -f $prefix/.korvex-hid-ready ]]; then exit 0; fi
rm -rf "$prefix"
"$wine" wineboot --init >/dev/null 2>&1
"$wine" reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD \
  /d 0 /f >/dev/null 2>&1
"$wineserver" -k || true
touch "$prefix/.korvex-hid-ready"
