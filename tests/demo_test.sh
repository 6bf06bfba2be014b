#!/usr/bin/env bash
# demo_test.sh: scripts/demo.sh, over the builds as they are and a Wine
# prefix that does not exist yet (as on a fresh machine), in a folder whose
# name needs quoting, shows its commands and their answers and nothing else:
# not a line of Wine's own. Each command it shows, pasted into a shell in the
# repository, prints the answer shown below it.
set -uo pipefail
cd "$(dirname "$0")/.."
here=$(pwd -P)
work=$(mktemp -d)
prefix="$work/wine prefix"
trap 'WINEPREFIX=$prefix timeout 20 wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED $*"; failures=$((failures + 1)); }

DEMO_SKIP_BUILD=1 DEMO_WINEPREFIX=$prefix timeout 240 scripts/demo.sh >"$work/out" 2>&1 </dev/null ||
  fail "the demo ended with status $?"
shown_prefix=$(printf '%q' "$prefix")
expected=$(cat <<'EXPECTED'
# What textsearch registers with the host:
$ build/linux/hostsim build/linux/textsearch.so
interface version 5
xsr_InStrCheckType( Type as Integer )
xsr_InStr(Source as String, find as String) as Integer
xsr_StartInStr(Start as Integer, Source as string, find as String) as Integer
xsr_InStrB(Source as String, find as String) as Integer
xsr_StartInStrB(Start as Integer, Source as string, find as String) as Integer

# Byte positions, bytes compared exactly:
$ build/linux/hostsim build/linux/textsearch.so 'xsr_InStrB("abcabc", "bc")' 'xsr_StartInStrB(3, "abcabc", "bc")' 'xsr_InStrB("aBc", "b")'
2
5
0

# Japanese text in Shift_JIS (--sjis converts it): the character position, then the byte position:
$ build/linux/hostsim --sjis build/linux/textsearch.so 'xsr_InStr("日本語のテキスト", "テキスト")' 'xsr_InStrB("日本語のテキスト", "テキスト")'
5
9

# 0x40 is the second byte of the two-byte character 0x81 0x40: a byte match, no character match:
$ build/linux/hostsim build/linux/textsearch.so 'xsr_InStrB("\x81\x40", "\x40")' 'xsr_InStr("\x81\x40", "\x40")'
2
0

# Character searches ignore ASCII letter case; match mode 1 makes the next one exact:
$ build/linux/hostsim build/linux/textsearch.so 'xsr_InStr("Hello World", "WORLD")' 'xsr_InStrCheckType(1)' 'xsr_InStr("Hello World", "WORLD")' 'xsr_InStr("Hello World", "WORLD")'
7
0
7

# The Windows DLL under Wine:
$ tests/wine_run.sh @PREFIX@ build/windows/hostsim.exe --sjis build/windows/textsearch.dll 'xsr_InStr("日本語のテキスト", "テキスト")' 'xsr_StartInStrB(3, "abcabc", "bc")'
5
5

# SelectFolder over the stand-in shell: type docs, then Enter alone to choose it:
$ printf 'docs\n\n' | build/linux/hostsim build/linux/folderpicker.so SelectFolder
Browse for Folder (stand-in shell; owner none)
  Type a folder and Enter to highlight it, Enter alone to choose the highlighted one,
  end of input to cancel.
  highlighted: @HERE@
  status text: @HERE@
folder> docs
  highlighted: @HERE@/docs
  status text: @HERE@/docs
folder> 
  chosen: @HERE@/docs
FolderItem("@HERE@/docs")
EXPECTED
)
expected=${expected//@HERE@/"$here"}
expected=${expected//@PREFIX@/"$shown_prefix"}
if [ "$(cat "$work/out")" != "$expected" ]; then
  fail "the demo showed:"; cat "$work/out"; echo "expected:"; echo "$expected"
fi

# Each "$ " line and the lines up to the next blank one are a command and
# what it printed.
command= printed= pasted=0
while IFS= read -r line; do
  if [[ $line == '$ '* ]]; then
    command=${line#'$ '} printed=
  elif [ -n "$command" ] && [ -z "$line" ]; then
    got=$(bash -c "$command" 2>&1 </dev/null) || fail "pasted, [$command] ended with status $?"
    [ "$got" = "${printed%$'\n'}" ] || fail "pasted, [$command] printed [$got], the demo shows [${printed%$'\n'}]"
    command= pasted=$((pasted + 1))
  elif [ -n "$command" ]; then
    printed+=$line$'\n'
  fi
done <"$work/out"
[ "$pasted" -ge 7 ] || fail "only $pasted commands pasted"
[ $failures = 0 ] && echo "the demo shows only its own lines, and each command pastes as shown"
[ $failures = 0 ]
