#!/usr/bin/env bash
# demo_test.sh: scripts/demo.sh, over the builds as they are and a Wine
# prefix that does not exist yet (as on a fresh machine), shows its commands
# and their answers and nothing else: not a line of Wine's own.
set -uo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'WINEPREFIX=$work/prefix timeout 20 wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
DEMO_SKIP_BUILD=1 DEMO_WINEPREFIX=$work/prefix timeout 240 scripts/demo.sh >"$work/out" 2>&1; status=$?
expected="\$ build/linux/hostsim build/linux/textsearch.so
interface version 5
xsr_InStrCheckType( Type as Integer )
xsr_InStr(Source as String, find as String) as Integer
xsr_StartInStr(Start as Integer, Source as string, find as String) as Integer
xsr_InStrB(Source as String, find as String) as Integer
xsr_StartInStrB(Start as Integer, Source as string, find as String) as Integer

\$ build/linux/hostsim build/linux/textsearch.so xsr_InStrB(\"abcabc\", \"bc\") xsr_StartInStrB(3, \"abcabc\", \"bc\") xsr_InStrB(\"aBc\", \"b\") xsr_InStrB(\"\\x81\\x40\", \"\\x40\")
2
5
0
2

\$ tests/wine_run.sh $work/prefix build/windows/hostsim.exe build/windows/textsearch.dll xsr_StartInStrB(3, \"abcabc\", \"bc\")
5"
[ "$status" = 0 ] && [ "$(cat "$work/out")" = "$expected" ] && { echo "the demo shows only its own lines"; exit 0; }
echo "FAILED: status $status; the demo showed:"; cat "$work/out"; echo "expected:"; echo "$expected"
exit 1
