#!/usr/bin/env bash
# The wine prefix of a Windows build's tests: `start` makes it (once) and
# starts its server, `stop` ends the server. WINEPREFIX names the prefix (the
# windows test preset puts it in the build folder).
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX names the prefix}"
export WINEPREFIX WINEDLLOVERRIDES="${WINEDLLOVERRIDES-mscoree,mshtml=}" WINEDEBUG="${WINEDEBUG--all}"
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX"
    "$wine64" wineboot --init
    ;;
  stop)
    "$wineserver" -k || true
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
