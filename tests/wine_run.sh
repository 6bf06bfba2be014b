#!/usr/bin/env bash
# wine_run.sh PREFIX --init | PROGRAM ARGS...
# Runs a Windows program under Wine in a private prefix, quietly; --init makes
# the prefix once so that later runs start fast.
#
# Wine reads Unix paths, its ANSI code page and its messages' language from
# the locale, so the caller's never reaches it: messages are English, paths
# and arguments UTF-8, and the ANSI code page is 1252, or 932 (Japanese) when
# WINE_CODE_PAGE=932. The Japanese locale is made once, inside the prefix, as
# a fresh machine has none.
# Output to a terminal goes to it as Wine writes it; otherwise Wine's CRLF
# line ends become plain ones, as callers compare lines.
set -euo pipefail
export WINEPREFIX="$1"; shift
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# Set only for Wine's processes: this shell could not load the Japanese
# locale from a LOCPATH that it sets itself.
unset LC_ALL LANGUAGE LOCPATH $(compgen -v LC_ || true)
locale=(LANG=C.UTF-8)
case "${WINE_CODE_PAGE:-1252}" in
  1252) locale+=(LC_CTYPE=C.UTF-8) ;;
  932)
    locales=$WINEPREFIX/locales
    if [ ! -d "$locales/ja_JP.UTF-8" ]; then
      # Made aside and moved in whole, so that runs started together each see
      # either no locale or all of it.
      made=$(mktemp -d "$WINEPREFIX/locales.XXXXXX")
      localedef -i ja_JP -f UTF-8 "$made/ja_JP.UTF-8" >"$made/localedef.log" 2>&1 ||
        { echo "wine_run: could not make a ja_JP.UTF-8 locale:" >&2; cat "$made/localedef.log" >&2; rm -rf "$made"; exit 2; }
      mv -T "$made" "$locales" 2>/dev/null || rm -rf "$made"
    fi
    locale+=(LOCPATH="$locales" LC_CTYPE=ja_JP.UTF-8) ;;
  *) echo "wine_run: WINE_CODE_PAGE must be 1252 or 932, not '$WINE_CODE_PAGE'" >&2; exit 2 ;;
esac
# One wineserver that outlives each program makes the next start fast; it
# leaves by itself a minute after the last one. Started here, with no
# inherited output, so that nothing waits on it for that minute.
env "${locale[@]}" wineserver -p60 </dev/null >/dev/null 2>&1 || true
if [ "${1:-}" = "--init" ]; then
  env "${locale[@]}" wineboot -i </dev/null >/dev/null 2>&1 || true
  test -d "$WINEPREFIX/drive_c/windows/system32" || { echo "wine_run: could not create a Wine prefix in $WINEPREFIX" >&2; exit 1; }
  exit 0
fi
[ $# -gt 0 ] || { echo "usage: wine_run.sh PREFIX --init | PROGRAM ARGS..." >&2; exit 2; }
[ -t 1 ] && exec env "${locale[@]}" wine "$@"
env "${locale[@]}" wine "$@" | tr -d '\r'
exit "${PIPESTATUS[0]}"
