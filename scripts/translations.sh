#!/usr/bin/env bash
# The template and the catalogues of the user's language.
#   scripts/translations.sh update   writes po/korvex-tool.pot from the sources
#                                    and merges it into every po/LANG.po
#   scripts/translations.sh check    fails when the template is out of date,
#                                    or a catalogue lacks a translation, holds
#                                    a fuzzy one or does not compile (with its
#                                    printf conversions checked)
set -euo pipefail
cd "$(dirname "$0")/.."

# Writes the template extracted from the sources to $1.
extract() {
  local version
  version=$(sed -n 's/^project(korvex-tool VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  find . \( -path ./build -o -path ./tests -o -path ./bench -o -path ./fuzz -o -path './.*' \) -prune \
      -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | LC_ALL=C sort |
    xgettext --files-from=- --language=C++ --from-code=UTF-8 \
      --keyword=N_ --keyword=Tr --add-comments=TRANSLATORS: \
      --package-name=korvex-tool --package-version="$version" \
      --msgid-bugs-address= --no-wrap --sort-by-file -o "$1" 2>&1 |
    { grep -v -e 'msgid-bugs-address' -e 'Makevars' -e 'MSGID_BUGS_ADDRESS' -e 'specify an --msgid' >&2 || true; }
}

# The entries of a catalogue without their places and dates, for comparison.
entries() {
  msgcat --no-location --no-wrap --sort-output "$1" | sed '/^"POT-Creation-Date:/d;/^"PO-Revision-Date:/d'
}

# The msgids of a catalogue, sorted, each with its continuation lines.
msgids() {
  msgcat --no-location --no-wrap --sort-output "$1" | awk '/^msgid /{p=1} /^msgstr/{p=0} p'
}

case "${1:-}" in
  update)
    extract po/korvex-tool.pot
    for po in po/*.po; do
      msgmerge --quiet --update --backup=none --no-wrap "$po" po/korvex-tool.pot
    done
    ;;
  check)
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    failed=0
    extract "$tmp/fresh.pot"
    if ! diff -u <(entries po/korvex-tool.pot) <(entries "$tmp/fresh.pot") >"$tmp/pot.diff"; then
      echo "translations: po/korvex-tool.pot is out of date against the sources" \
           "(scripts/translations.sh update):" >&2
      cat "$tmp/pot.diff" >&2
      failed=1
    fi
    for po in po/*.po; do
      if ! msgfmt --check --check-format -o /dev/null "$po"; then
        echo "translations: $po does not compile" >&2
        failed=1
      fi
      # Every entry of the template, and no other, translated and not fuzzy.
      diff <(msgattrib --no-obsolete --no-wrap "$po" | msgids -) <(msgids po/korvex-tool.pot) \
           >"$tmp/ids.diff" || {
        echo "translations: $po and the template hold different entries:" >&2
        cat "$tmp/ids.diff" >&2
        failed=1
      }
      for what in untranslated only-fuzzy; do
        if [ -n "$(msgattrib --"$what" --no-obsolete "$po" | sed -n '/^msgid ""$/,/^$/!p')" ]; then
          echo "translations: $po has $what entries:" >&2
          msgattrib --"$what" --no-obsolete "$po" >&2
          failed=1
        fi
      done
    done
    exit $failed
    ;;
  *)
    echo "usage: scripts/translations.sh update|check" >&2
    exit 2
    ;;
esac
