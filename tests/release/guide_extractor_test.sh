#!/usr/bin/env bash
# guide_extractor_test.sh HOSTSIM TEXTSEARCH_PLUGIN FOLDERPICKER_PLUGIN
# A wrong example or declaration in a guide fails the guide-example test,
# naming the guide's line; a block that is neither run nor marked as not run,
# a result that would not be run, or a line in a ```basic block that is not a
# call, stops the extraction; a second guide must show what the first shows.
set -uo pipefail
hostsim=$1 textsearch=$2 folderpicker=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED $*"; failures=$((failures + 1)); }
guide() { printf '%s\n' "$@" >"$work/guide.md"; }
examples() { "$here/guide_examples_test.sh" "$hostsim" "$textsearch" "$folderpicker" "$work/guide.md" 2>&1; }
run_one='```basic|xsr_InStr("a", "a")  '"' → 1|"'```'
mark_en='**Not run by the tests:** it loops.'
mark_ja='**テストでは実行していません：**ループがあるためです。'

guide '# A guide' '' '```basic' 'xsr_InStr("日本語", "語")  '"' → 3" 'Dim p As Integer = xsr_InStrB("abc", "c")  '"' → 2  (wrong)" '```'
out=$(examples)
[ $? = 1 ] && grep -q "guide.md:5: FAILED" <<<"$out" || fail "a wrong example: $out"

guide '# A guide' '```basic' 'xsr_InStrCheckType(2)' 'xsr_InStr("abcABC", "ABC")  '"' → 4" '```' '```basic' 'xsr_InStr("abcABC", "ABC")  '"' → 1  (a fresh plugin)" '```'
out=$(examples)
[ $? = 0 ] && grep -q "2 passed, 0 failed" <<<"$out" || fail "blocks in order, each on a fresh plugin: $out"

# Declarations and marked programs pass; each line is a guide line, | a line break.
for good in '```|xsr_InStrB(Source as String, find as String) as Integer|```|```|SelectFolder as FolderItem|```' \
            "$mark_en|"'```program|While p > 0|Wend|```' \
            "$mark_ja|続きの文。||"'```program|While p > 0|```'; do
  IFS='|' read -r -a lines <<<"$good|$run_one"
  guide '# A guide' '' "${lines[@]}"
  out=$(examples) || fail "refused: $good: $out"
done

# Refused: the guide line that is named, and the message.
for bad in '```vb|Dim p As Integer|```#3: a ```vb block is neither run nor marked' \
           '```program|While p > 0|```#3: a program without the not-run mark' \
           "$mark_en||Another paragraph.|"'```program|```#6: a program without the not-run mark' \
           "$mark_en|"'```program|p = 1  '"' → 1|"'```#5: a result in a block that is not run' \
           '```|xsr_InStrB(Source as String, find as string) as Integer|```#4: not a declaration that a plugin registers' \
           '```basic|If x Then|```#4: not a call' \
           '```basic|xsr_InStr("a\x41", "A")|```#4: a backslash' \
           '```bat|xsr_InStr("a", "a")  '"' → 1|"'```#4: output before the first command'; do
  IFS='|' read -r -a lines <<<"${bad%%#*}|$run_one"
  guide '# A guide' '' "${lines[@]}"
  out=$(examples; /usr/bin/python3 "$here/guide_examples.py" prompts "$work/guide.md" "$work/out.bat" "$work/out.expected" 2>&1)
  grep -qF "guide.md:${bad#*#}" <<<"$out" || fail "not refused as line ${bad#*#}: ${bad%%#*}: $out"
done
# A second guide shows the same code and results as the first; its comments are its own.
two() {
  printf '%s\n' '# A guide' '```basic' "$1" '```' >"$work/guide.md"
  printf '%s\n' '# ガイド' '```basic' "${@:2}" '```' >"$work/guide.ja.md"
  "$here/guide_examples_test.sh" "$hostsim" "$textsearch" "$folderpicker" "$work/guide.md" "$work/guide.ja.md" 2>&1
}
same='xsr_InStr("abc", "c")  '"' → 3  (the third)"
out=$(two "$same" 'xsr_InStr("abc", "c")  '"' → 3  （3 文字目）") || fail "a translated comment was refused: $out"
for other in 'xsr_InStr("abc", "b")  '"' → 2  （2 文字目）" 'xsr_InStrB("abc", "c")  '"' → 3"; do
  out=$(two "$same" "$other")
  [ $? = 1 ] && grep -qF "guide.ja.md:2: the block differs from $work/guide.md:2" <<<"$out" || fail "other code was not refused: $other: $out"
done
out=$(two "$same" "$same" '```' '```basic' "$same")
[ $? = 1 ] && grep -qF "2 blocks, $work/guide.md has 1" <<<"$out" || fail "an extra block was not refused: $out"

guide '# A guide' 'No examples.'
/usr/bin/python3 "$here/guide_examples.py" cases "$work/guide.md" "$work/out" 2>/dev/null && fail "a guide without examples"

echo "guide extractor: $failures failure(s)"
[ $failures = 0 ]
