#!/usr/bin/env bash
# Builds everything, then shows the plugins through the runner, each command
# printed as it can be pasted into a shell in this folder, then its answer:
# what textsearch registers; byte searches; a character search on Japanese
# text; a case-blind search and the match mode; the Windows build under Wine;
# and SelectFolder over the stand-in shell, choosing docs. The Wine prefix is
# made quietly first, so that only the demo's own lines are shown.
# DEMO_WINEPREFIX moves the prefix; DEMO_SKIP_BUILD=1 uses the builds as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${DEMO_WINEPREFIX:-$PWD/build/linux/wineprefix}
[ "${DEMO_SKIP_BUILD:-0}" = 1 ] || scripts/build.sh >/dev/null
tests/wine_run.sh "$prefix" --init

# Each line below is shown as it stands, with @PREFIX@ spelled out, and then
# that very line runs; a line of # is shown alone.
quoted_prefix=$(printf '%q' "$prefix")
while IFS= read -r -u 3 line; do
  line=${line//@PREFIX@/"$quoted_prefix"}
  case $line in
    "#"*) printf '%s\n' "$line" ;;
    *) printf '$ %s\n' "$line"; eval "$line"; echo ;;
  esac
done 3<<'COMMANDS'
# What textsearch registers with the host:
build/linux/hostsim build/linux/textsearch.so
# Byte positions, bytes compared exactly:
build/linux/hostsim build/linux/textsearch.so 'xsr_InStrB("abcabc", "bc")' 'xsr_StartInStrB(3, "abcabc", "bc")' 'xsr_InStrB("aBc", "b")'
# Japanese text in Shift_JIS (--sjis converts it): the character position, then the byte position:
build/linux/hostsim --sjis build/linux/textsearch.so 'xsr_InStr("日本語のテキスト", "テキスト")' 'xsr_InStrB("日本語のテキスト", "テキスト")'
# 0x40 is the second byte of the two-byte character 0x81 0x40: a byte match, no character match:
build/linux/hostsim build/linux/textsearch.so 'xsr_InStrB("\x81\x40", "\x40")' 'xsr_InStr("\x81\x40", "\x40")'
# Character searches ignore ASCII letter case; match mode 1 makes the next one exact:
build/linux/hostsim build/linux/textsearch.so 'xsr_InStr("Hello World", "WORLD")' 'xsr_InStrCheckType(1)' 'xsr_InStr("Hello World", "WORLD")' 'xsr_InStr("Hello World", "WORLD")'
# The Windows DLL under Wine:
tests/wine_run.sh @PREFIX@ build/windows/hostsim.exe --sjis build/windows/textsearch.dll 'xsr_InStr("日本語のテキスト", "テキスト")' 'xsr_StartInStrB(3, "abcabc", "bc")'
# SelectFolder over the stand-in shell: type docs, then Enter alone to choose it:
printf 'docs\n\n' | build/linux/hostsim build/linux/folderpicker.so SelectFolder
COMMANDS
