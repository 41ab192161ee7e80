#!/usr/bin/env bash
# Takes the screenshots in docs/: the tool against the simulated shifter,
# whose lever a script walks through the gates so the map shows an H8
# calibration in progress, in the simulator's one window (dialog and lever
# pad side by side):
#   docs/screenshot.png          X11 (a virtual X display, xvfb-run)
#   docs/screenshot-dark.png     X11 under a dark desktop palette (qt6ct's "darker")
#   docs/screenshot-de.png       X11 in German (needs the de_DE.UTF-8 locale)
#   docs/screenshot-wayland.png  Wayland (weston's headless backend, its desktop shell)
# Builds if needed.
#   scripts/screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
if [ ! -x "$build/korvex-tool" ]; then
  if [ "$build" = build/release ]; then
    cmake --preset release >/dev/null
  else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)" --target korvex-tool translations
fi
mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KORVEX_TOOL="$PWD/$build/korvex-tool" KORVEX_SHOT_DELAY="${KORVEX_SHOT_DELAY:-45}"

x11_shot() {  # OUTPUT [environment...]
  local out=$1
  shift
  # The backups the window keeps before a store go to a folder of this shot,
  # not the user's own.
  KORVEX_SHOT="$out" XDG_DATA_HOME="$(mktemp -d -p "$work")" env -u WAYLAND_DISPLAY "$@" \
    xvfb-run -a -s "-screen 0 1120x520x24 -dpi 96" bash -c '
      "$KORVEX_TOOL" --demo &
      pid=$!
      sleep "$KORVEX_SHOT_DELAY"
      import -window root "$KORVEX_SHOT"
      # Without a window manager the window sits in a corner of the black
      # root: only the window is kept.
      mogrify -bordercolor black -border 1 -trim +repage "$KORVEX_SHOT"
      kill "$pid"
      wait "$pid" 2>/dev/null || true
    '
  echo "wrote $out"
}

x11_shot "$PWD/docs/screenshot.png"
x11_shot "$PWD/docs/screenshot-de.png" LC_ALL= LANG=de_DE.UTF-8 LANGUAGE=de

# A desktop whose Qt applications take qt6ct's dark colour scheme.
mkdir -p "$work/config/qt6ct"
cat >"$work/config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF
x11_shot "$PWD/docs/screenshot-dark.png" QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME="$work/config"

# Wayland: weston without any display; the program picks Wayland itself.
runtime="$work/runtime"
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman --no-config \
  --socket=wl-shot --idle-time=0 --width=1120 --height=600 --debug >"$work/weston.log" 2>&1 &
weston=$!
for _ in $(seq 100); do [ -S "$runtime/wl-shot" ] && break; sleep 0.1; done
env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wl-shot \
  XDG_DATA_HOME="$(mktemp -d -p "$work")" \
  "$KORVEX_TOOL" --demo &
pid=$!
sleep "$KORVEX_SHOT_DELAY"
(cd "$work" && XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wl-shot weston-screenshooter)
mv "$work"/wayland-screenshot-*.png "$PWD/docs/screenshot-wayland.png"
# The program first: it ends cleanly while its compositor still answers.
kill "$pid"
wait "$pid" 2>/dev/null || true
kill "$weston"
wait "$weston" 2>/dev/null || true
echo "wrote $PWD/docs/screenshot-wayland.png"
