#!/usr/bin/env bash
# Builds everything, then shows textsearch through the runner: what it
# registers, and a few byte searches, on Linux and under Wine. The Wine prefix
# is made quietly first, so that only the demo's own lines are shown.
# DEMO_WINEPREFIX moves the prefix; DEMO_SKIP_BUILD=1 uses the builds as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${DEMO_WINEPREFIX:-$PWD/build/linux/wineprefix}
[ "${DEMO_SKIP_BUILD:-0}" = 1 ] || scripts/build.sh >/dev/null
tests/wine_run.sh "$prefix" --init
show() { printf '$ %s\n' "$*"; "$@"; echo; }
show build/linux/hostsim build/linux/textsearch.so
show build/linux/hostsim build/linux/textsearch.so \
  'xsr_InStrB("abcabc", "bc")' 'xsr_StartInStrB(3, "abcabc", "bc")' 'xsr_InStrB("aBc", "b")' 'xsr_InStrB("\x81\x40", "\x40")'
show tests/wine_run.sh "$prefix" build/windows/hostsim.exe build/windows/textsearch.dll \
  'xsr_StartInStrB(3, "abcabc", "bc")'
