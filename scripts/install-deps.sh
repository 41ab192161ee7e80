#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs that are missing:
#   scripts/install-deps.sh --run   building and running the program (scripts/run.sh)
#   scripts/install-deps.sh         that and every test, the benchmarks and the
#                                   package check (the test command)
set -euo pipefail
# Building and running: the compiler and build tools, gettext's msgfmt for
# the catalogues, Qt with its Wayland platform plugin and its own catalogues,
# the HID libraries (libevdev for the shifter's game nodes), a font.
pkgs=(build-essential cmake ninja-build pkg-config gettext
      qt6-base-dev qt6-wayland qt6-translations-l10n libhidapi-dev libudev-dev libevdev-dev
      nlohmann-json3-dev
      fonts-dejavu-core)
if [ "${1:-}" != "--run" ]; then
  # Tests: GoogleTest, the benchmark library, umockdev for the HID path, a
  # virtual X server and a headless Wayland compositor for the window, the
  # formatter, clang for the fuzz targets, the package checkers; qt6ct gives
  # scripts/screenshot.sh its dark desktop palette.
  pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev
         umockdev libumockdev-dev libglib2.0-dev
         xvfb xauth weston imagemagick clang-format
         clang-14 libclang-rt-14-dev
         appstream desktop-file-utils lintian dpkg-dev file ccache qt6ct locales)
  # The Windows stage: mingw-w64 with POSIX threads, GoogleTest's sources for
  # it, wine to run what it builds, NSIS and zip for the packages.
  pkgs+=(g++-mingw-w64-x86-64-posix googletest wine wine64 nsis zip unzip)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# The tests run the program in each shipped language under that language's
# own locale: generate the locales that are missing.
if [ "${1:-}" != "--run" ]; then
  want=(de_DE.UTF-8 fr_FR.UTF-8 es_ES.UTF-8)
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  missing=()
  for l in "${want[@]}"; do
    norm=$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
    grep -qx "$norm" <<<"$have" || missing+=("$l")
  done
  if ((${#missing[@]})); then
    echo "generating locales: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    for l in "${missing[@]}"; do
      $SUDO sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
      grep -q "^$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    done
    $SUDO locale-gen
  fi
fi
