#!/usr/bin/env bash
# Takes docs/screenshot-windows.png: the Win32 window under wine, the
# simulated shifter's lever walked through the gates by the lever pad beside
# the dialog, on a virtual X display (no window manager: no title bar).
# Builds the windows preset's window test program if needed.
#   scripts/screenshot-windows.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/windows}"
[[ $build == /* ]] || build="$PWD/$build"
program="$build/tests/win32_window_tests.exe"
if [ ! -f "$program" ]; then
  cmake --preset windows -DKORVEX_BUILD_TESTS=ON >/dev/null
  cmake --build "$build" -j4 --target win32_window_tests
fi
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || { wine=$(command -v wine64); wineserver=$(command -v wineserver); }
mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SHOT="$PWD/docs/screenshot-windows.png" KORVEX_SHOT_DELAY="${KORVEX_SHOT_DELAY:-40}" LANGUAGE=en \
  tests/win32_window/under-xvfb.sh "$build/wine-window-prefix" "$wine" "$wineserver" \
  "$program" --run-window --demo
rm -f docs/screenshot-windows.png.ready docs/screenshot-windows.png.taken
echo "wrote docs/screenshot-windows.png"
