#!/usr/bin/env bash
# The Windows packages of a windows-preset build, both named with the version:
#   BUILD/packages/korvex-tool-VERSION-windows-x64-setup.exe   NSIS installer
#   BUILD/packages/korvex-tool-VERSION-windows-x64.zip         portable zip
# (the programs, their catalogues, README, copyright and Windows notes).
#   scripts/package-windows.sh [BUILD]    (default build/windows; built first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
[[ -f $build/CMakeCache.txt ]] || cmake --preset windows
cmake --build "$build" --target korvex-tool korvex-tool-console translations >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "package-windows: no version in $build/CMakeCache.txt" >&2; exit 1; }
name=korvex-tool-$version-windows-x64
out=$build/packages
stage=$out/$name
rm -rf "$out"
mkdir -p "$out"
cmake --install "$build" --prefix "$stage" --strip >/dev/null

# The installer's lists of files, made from what was staged: File lines for
# the install, and the same files (then their folders, deepest first) to
# remove.
(
  cd "$stage"
  find . -type d | sort | while read -r d; do
    w=${d#.}
    w=${w//\//\\}
    echo "SetOutPath \"\$INSTDIR$w\""
    find "$d" -maxdepth 1 -type f | sort | while read -r f; do
      echo "File \"$(cd "$(dirname "$f")" && pwd)/$(basename "$f")\""
    done
  done
) >"$out/files.nsh"
(
  cd "$stage"
  find . -type f | sort | while read -r f; do
    w=${f#.}
    echo "Delete \"\$INSTDIR${w//\//\\}\""
  done
  find . -mindepth 1 -type d | sort -r | while read -r d; do
    w=${d#.}
    echo "RMDir \"\$INSTDIR${w//\//\\}\""
  done
) >"$out/remove.nsh"

makensis -V2 -DVERSION="$version" -DOUTFILE="$(pwd)/$out/$name-setup.exe" \
  -DFILES="$(pwd)/$out/files.nsh" -DREMOVE="$(pwd)/$out/remove.nsh" res/windows/korvex-tool.nsi
(cd "$out" && rm -f "$name.zip" && zip -qr "$name.zip" "$name")
echo "package-windows: $out/$name-setup.exe"
echo "package-windows: $out/$name.zip"
