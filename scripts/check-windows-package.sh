#!/usr/bin/env bash
# The Windows packages checked under wine, in a prefix of their own (so that
# "leaves nothing" is seen against a clean one): the installer installs
# silently for this user without administrator rights, the installed program
# runs --version, the headless scenarios and --simulate --dump (through
# scripts/check-windows-program.sh), the Start-menu entry and the uninstall
# key are there; the uninstaller then takes away all of it. The zip holds the
# programs, their catalogues, README and copyright.
#   scripts/check-windows-package.sh [BUILD]   (default build/windows;
#                                                the packages are built first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
scripts/package-windows.sh "$build" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=korvex-tool-$version-windows-x64
setup=$build/packages/$name-setup.exe
zipfile=$build/packages/$name.zip
wine64=${WINE64:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=${WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}
export WINEPREFIX=$(cd "$build" && pwd)/package-prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
failed=0
fail() { echo "windows package: $*" >&2; failed=1; }

rm -rf "$WINEPREFIX"
"$wine64" wineboot --init >/dev/null 2>&1
trap '"$wineserver" -k 2>/dev/null || true' EXIT
user=$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n1)
local_data="$WINEPREFIX/drive_c/users/$user/AppData/Local"
installed="$local_data/Programs/korvex-tool"
shortcut="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/korvex-tool.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\korvex-tool'

"$wine64" "$setup" /S
"$wineserver" -w
for f in korvex-tool.exe korvex-tool.com uninstall.exe README.txt copyright.txt \
         locale/de/LC_MESSAGES/korvex-tool.mo locale/fr/LC_MESSAGES/korvex-tool.mo \
         locale/es/LC_MESSAGES/korvex-tool.mo; do
  [[ -f $installed/$f ]] || fail "the installer put no $f in %LOCALAPPDATA%\\Programs\\korvex-tool"
done
[[ -f $shortcut ]] || fail "no Start-menu entry"
# The entry starts the window program in the program's folder: the link
# names the program (an ANSI string) and its working folder (UTF-16, after
# its length).
installedWin="C:\\users\\$user\\AppData\\Local\\Programs\\korvex-tool"
strings -a "$shortcut" | grep -qxF "$installedWin\\korvex-tool.exe" ||
  fail "the Start-menu entry does not start korvex-tool.exe"
workdir=$(strings -a -el "$shortcut" | grep -F 'C:\' | tail -n1)
[[ $workdir == "$installedWin" || $workdir == ?"$installedWin" ]] ||
  fail "the Start-menu entry starts the program in another folder than its own: $workdir"
"$wine64" reg query "$key" /v DisplayVersion 2>/dev/null | grep -q "$version" ||
  fail "no uninstall key with the version under HKCU"
if [[ -f $installed/korvex-tool.com ]]; then
  scripts/check-windows-program.sh "$installed/korvex-tool.com" || fail "the installed program failed"
fi

"$wine64" "$installed/uninstall.exe" /S
"$wineserver" -w
[[ ! -e $installed ]] || fail "the uninstaller left $(cd "$installed" && find . | tr '\n' ' ')"
[[ ! -e $shortcut ]] || fail "the uninstaller left the Start-menu entry"
if "$wine64" reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left the uninstall key"; fi

listing=$(unzip -Z1 "$zipfile")
for f in korvex-tool.exe korvex-tool.com README.txt copyright.txt \
         locale/de/LC_MESSAGES/korvex-tool.mo locale/fr/LC_MESSAGES/korvex-tool.mo \
         locale/es/LC_MESSAGES/korvex-tool.mo; do
  grep -qx "$name/$f" <<<"$listing" || fail "the zip holds no $name/$f"
done

if ((failed)); then exit 1; fi
echo "windows package: $setup and $zipfile passed"
