#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev libhidapi-dev libudev-dev nlohmann-json3-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      umockdev libumockdev-dev libglib2.0-dev
      fonts-dejavu-core xvfb xauth imagemagick clang-format
      clang-14 libclang-rt-14-dev
      appstream lintian dpkg-dev file ccache)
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
