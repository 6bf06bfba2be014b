#!/usr/bin/env bash
# guide_extractor_test.sh HOSTSIM TEXTSEARCH_PLUGIN
# A wrong example in a guide fails the guide-example test, naming the guide's
# line; a result that would not be run, or a line in a ```basic block that is
# not a call, stops the extraction.
set -uo pipefail
hostsim=$1 plugin=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED $*"; failures=$((failures + 1)); }
guide() { printf '%s\n' "$@" >"$work/guide.md"; }

guide '# A guide' '' '```basic' 'xsr_InStr("日本語", "語")  '"' → 3" 'Dim p As Integer = xsr_InStrB("abc", "c")  '"' → 2  (wrong)" '```'
out=$("$here/guide_examples_test.sh" "$hostsim" "$plugin" "$work/guide.md")
[ $? = 1 ] && grep -q "guide.md:5: FAILED" <<<"$out" || fail "a wrong example: $out"

guide '# A guide' '```basic' 'xsr_InStrCheckType(2)' 'xsr_InStr("abcABC", "ABC")  '"' → 4" '```' '```basic' 'xsr_InStr("abcABC", "ABC")  '"' → 1  (a fresh plugin)" '```'
out=$("$here/guide_examples_test.sh" "$hostsim" "$plugin" "$work/guide.md")
[ $? = 0 ] && grep -q "2 passed, 0 failed" <<<"$out" || fail "blocks in order, each on a fresh plugin: $out"

for bad in 'text  '"' → 3|a result in a block that is not run" 'basic  If x Then|not a call' 'basic  xsr_InStr("a\x41", "A")|a backslash' 'bat  xsr_InStr("a", "a")  '"' → 1|output before the first command"; do
  fence=${bad%%  *} rest=${bad#*  }
  guide '# A guide' "\`\`\`$fence" "${rest%%|*}" '```' '```basic' 'xsr_InStr("a", "a")  '"' → 1" '```'
  outputs=("$work/out"); [ "$fence" = bat ] && outputs=("$work/out.bat" "$work/out.expected")
  mode=cases; [ "$fence" = bat ] && mode=prompts
  err=$(/usr/bin/python3 "$here/guide_examples.py" $mode "$work/guide.md" "${outputs[@]}" 2>&1)
  [ $? != 0 ] && grep -q "guide.md:3: ${rest#*|}" <<<"$err" || fail "$fence line '${rest%%|*}' was not refused: $err"
done
guide '# A guide' 'No examples.'
/usr/bin/python3 "$here/guide_examples.py" cases "$work/guide.md" "$work/out" 2>/dev/null && fail "a guide without examples"

echo "guide extractor: $failures failure(s)"
[ $failures = 0 ]
