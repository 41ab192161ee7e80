#!/usr/bin/env bash
# Runs one Windows program under wine on a virtual X display of its own:
# Xvfb picks a free display (-displayfd), the prefix (made once in the build
# folder) gets its own wineserver, which is ended afterwards, as is Xvfb.
# Usage: under-xvfb.sh PREFIX WINE WINESERVER PROGRAM [ARGS...]
# With SHOT=FILE the root window is saved there (import; a .bmp as the
# whole screen, else trimmed to the window) once the file "$SHOT.ready"
# appears, which the program writes (and removes "$SHOT.taken" first); it
# then waits for "$SHOT.taken". A program may ask again.
set -euo pipefail
prefix=$1 wine=$2 wineserver=$3
shift 3
export WINEPREFIX=$prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=${WINEDEBUG:--all}
work=$(mktemp -d)
xvfb=
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "under-xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
if [[ ! -f $prefix/.korvex-window-ready ]]; then
  rm -rf "$prefix"
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
  touch "$prefix/.korvex-window-ready"
fi
if [[ -n ${SHOT:-} ]]; then
  rm -f "$SHOT" "$SHOT.ready" "$SHOT.taken"
  (
    # One shot each time the program asks, for as long as it runs.
    while :; do
      while [[ ! -f $SHOT.ready ]]; do sleep 0.1; done
      rm -f "$SHOT.ready"
      if [[ $SHOT == *.bmp ]]; then
        # For the program to compare with what it drew: the whole screen.
        import -window root "bmp3:$SHOT"
      else
        import -window root "$SHOT"
        # Without a window manager the window sits in a corner of the black
        # root: only the window is kept.
        mogrify -bordercolor black -border 1 -trim +repage "$SHOT"
      fi
      touch "$SHOT.taken"
    done
  ) &
  shooter=$!
fi
status=0
"$wine" "$@" || status=$?
if [[ -n ${shooter:-} ]]; then
  kill "$shooter" 2>/dev/null || true
  wait "$shooter" 2>/dev/null || true
fi
exit $status
