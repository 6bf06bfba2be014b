#!/usr/bin/env bash
# Builds everything, then shows textsearch through the runner: what it
# registers, and a few byte searches.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
show() { printf '$ %s\n' "$*"; "$@"; echo; }
show build/linux/hostsim build/linux/textsearch.so
show build/linux/hostsim build/linux/textsearch.so \
  'xsr_InStrB("abcabc", "bc")' 'xsr_StartInStrB(3, "abcabc", "bc")' 'xsr_InStrB("aBc", "b")' 'xsr_InStrB("\x81\x40", "\x40")'
show tests/wine_run.sh "$PWD/build/linux/wineprefix" build/windows/hostsim.exe build/windows/textsearch.dll \
  'xsr_StartInStrB(3, "abcabc", "bc")'
