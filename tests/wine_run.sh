#!/usr/bin/env bash
# wine_run.sh PREFIX --init | PROGRAM ARGS...
# Runs a Windows program under Wine in a private prefix, quietly; --init makes
# the prefix once so that later runs start fast.
set -euo pipefail
export WINEPREFIX="$1"; shift
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8  # English messages; UTF-8 arguments reach the program intact
mkdir -p "$WINEPREFIX"
# One wineserver that outlives each program makes the next start fast; it
# leaves by itself a minute after the last one. Started here, with no
# inherited output, so that nothing waits on it for that minute.
wineserver -p60 </dev/null >/dev/null 2>&1 || true
if [ "${1:-}" = "--init" ]; then
  wineboot -i </dev/null >/dev/null 2>&1 || true
  test -d "$WINEPREFIX/drive_c/windows/system32" || { echo "wine_run: could not create a Wine prefix in $WINEPREFIX" >&2; exit 1; }
  exit 0
fi
# Wine writes CRLF line ends; callers compare plain lines.
wine "$@" | tr -d '\r'
exit "${PIPESTATUS[0]}"
