#!/usr/bin/env bash
# The Debian package test. Builds the package in the given build folder,
# unpacks it into a scratch root of its own, checks the files, runs the
# installed program's --version and --help, validates the AppStream data and
# runs lintian, which must report no error.
set -euo pipefail
build=${1:?usage: check-package.sh BUILD_DIR}
cmake --build "$build" --target package >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/korvex-tool_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no package $deb"; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

fail=0
for f in usr/bin/korvex-tool \
         lib/udev/rules.d/70-korvex-shifter.rules \
         usr/share/applications/korvex-tool.desktop \
         usr/share/icons/hicolor/scalable/apps/korvex-tool.svg \
         usr/share/metainfo/org.korvex.korvex_tool.metainfo.xml \
         usr/share/man/man1/korvex-tool.1.gz \
         usr/share/doc/korvex-tool/copyright \
         usr/share/doc/korvex-tool/changelog.gz \
         usr/share/doc/korvex-tool/README.md.gz \
         usr/share/locale/de/LC_MESSAGES/korvex-tool.mo \
         usr/share/locale/fr/LC_MESSAGES/korvex-tool.mo \
         usr/share/locale/es/LC_MESSAGES/korvex-tool.mo; do
  [ -f "$root/$f" ] || { echo "missing in the package: /$f"; fail=1; }
done
# The documents the README and --help point to, and every file a link in
# them names (relative links; a document Debian compresses as NAME.gz).
doc="$root/usr/share/doc/korvex-tool"
for src in "$(dirname "$0")/../docs"/*.md; do
  [ -f "$doc/docs/$(basename "$src")" ] || { echo "missing in the package: docs/$(basename "$src")"; fail=1; }
done
for page in "$doc/README.md.gz" "$doc"/docs/*.md; do
  [ -f "$page" ] || continue
  text=$(if [[ $page == *.gz ]]; then gzip -dc "$page"; else cat "$page"; fi)
  for link in $(grep -oE '\]\([^)#[:space:]]+' <<<"$text" | sed 's/^](//' | grep -vE '^[a-z]+:'); do
    target="$(dirname "$page")/$link"
    [ -e "$target" ] || [ -e "$target.gz" ] \
      || { echo "$(basename "$page") links to $link, which the package lacks"; fail=1; }
  done
done
if find "$root" -path '*/usr/local*' | grep -q .; then
  echo "the package installs under /usr/local"; fail=1
fi
kind=$(file "$root/usr/bin/korvex-tool")
grep -q 'ELF 64-bit' <<<"$kind" || { echo "/usr/bin/korvex-tool is no program: $kind"; fail=1; }

# Dependencies come from dpkg-shlibdeps: the Qt, hidapi, udev and evdev libraries.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libhidapi-hidraw0 libudev1 libevdev2 libc6; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; fail=1; }
done

# Without the Wayland plugin the window opens only on X11.
# Without Qt's catalogues its own buttons and file dialog stay English.
recommends=$(dpkg-deb -f "$deb" Recommends)
for pkg in qt6-wayland qt6-translations-l10n; do
  grep -q "$pkg" <<<"$recommends" || { echo "Recommends lacks $pkg: $recommends"; fail=1; }
done

# The installed program runs (no display needed for these).
out=$("$root/usr/bin/korvex-tool" --version)
[ "$out" = "korvex-tool $version" ] || { echo "--version says: $out"; fail=1; }
help=$("$root/usr/bin/korvex-tool" --help)
for opt in --list --dump --save --restore --device --simulate --print-udev-rule; do
  grep -q -- "$opt" <<<"$help" || { echo "--help does not mention $opt"; fail=1; }
done
# The man page names every option the help names (roff writes "-" as "\-").
man=$(gzip -dc "$root/usr/share/man/man1/korvex-tool.1.gz" | sed 's/\\-/-/g')
opts=$(grep -oE '(^|[[:space:],[])-{1,2}[a-z][-a-z]*' <<<"$help" | tr -d ' ,[' | sort -u)
[ -n "$opts" ] || { echo "no option found in --help"; fail=1; }
for opt in $opts; do
  grep -q -- "$opt" <<<"$man" || { echo "man page lacks $opt"; fail=1; }
done
# The installed program speaks the user's language: it finds the catalogues
# the package installs, beside itself under the scratch root as under /usr.
german=$(LANGUAGE=de LANG=de_DE.UTF-8 LC_ALL= "$root/usr/bin/korvex-tool" --lst 2>&1) && status=0 || status=$?
[ "$status" -eq 2 ] || { echo "--lst under LANGUAGE=de ended with $status: $german"; fail=1; }
grep -q 'unbekannte Option „--lst“; meinten Sie --list?' <<<"$german" \
  || { echo "the installed program does not speak German: $german"; fail=1; }
# A command-line action from the installed program, on a simulated shifter.
dump=$("$root/usr/bin/korvex-tool" --dump --simulate) || { echo "--dump --simulate failed"; fail=1; }
grep -q 'odd_limit' <<<"$dump" || { echo "--dump --simulate printed: $dump"; fail=1; }

# Installed for real where that harms nobody (as root, with no korvex-tool
# installed before): dpkg -i, the program from /usr/bin in German, then
# removed again with nothing left behind.
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W -f='${Status}' korvex-tool 2>/dev/null | grep -q 'ok installed'; then
  if dpkg -i "$deb" >/dev/null; then
    german=$(LANGUAGE=de LANG=de_DE.UTF-8 LC_ALL= /usr/bin/korvex-tool --lst 2>&1) && status=0 || status=$?
    grep -q 'unbekannte Option „--lst“; meinten Sie --list?' <<<"$german" \
      || { echo "the program dpkg installed does not speak German ($status): $german"; fail=1; }
    dpkg --purge korvex-tool >/dev/null || { echo "dpkg --purge korvex-tool failed"; fail=1; }
    left=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' |
             while read -r f; do if [ -e "$f" ]; then echo "$f"; fi; done)
    [ -z "$left" ] || { echo "left behind after the package was removed: $left"; fail=1; }
  else
    echo "dpkg -i $deb failed"; fail=1
  fi
fi

appstreamcli validate --no-net "$root/usr/share/metainfo/org.korvex.korvex_tool.metainfo.xml" \
  || { echo "appstreamcli rejects the metainfo"; fail=1; }
# desktop-file-validate ends with 0 on a mere hint (two main categories put
# the program twice into some menus): any line it prints fails.
entry=$(desktop-file-validate "$root/usr/share/applications/korvex-tool.desktop" 2>&1) \
  || { echo "desktop-file-validate rejects the desktop entry"; fail=1; }
[ -z "$entry" ] || { echo "desktop-file-validate: $entry"; fail=1; }

if command -v lintian >/dev/null; then
  report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
  echo "$report"
  if grep -q '^E:' <<<"$report"; then echo "lintian reports errors"; fail=1; fi
fi
[ "$fail" -eq 0 ] && echo "package ok: $deb"
exit "$fail"
