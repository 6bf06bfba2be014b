#!/usr/bin/env bash
# hostsim_cli_test.sh "HOSTSIM [prefix words]" TEXTSEARCH_PLUGIN [CODE_PAGE]
# The runner's command line: listing, calls, standard input, case files, and a
# one-line message with status 2 for every kind of bad input. CODE_PAGE is the
# one the runner reads input in without a byte-order mark: 932 (Linux, and
# Windows in Japanese) unless given, or 1252.
set -uo pipefail
read -r -a hostsim <<<"$1"
plugin=$2 code_page=${3:-932}
failures=0
# Each Wine run sets the locale it needs where it starts; a caller's LC_ALL
# would override it.
unset LC_ALL
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect() {  # expect NAME STATUS EXPECTED_STDOUT -- ARGS...   (standard input: $input, else nothing)
  local name=$1 status=$2 expected=$3; shift 4
  local out err got
  out=$("${hostsim[@]}" "$@" 2>"$work/err" <"${input:-/dev/null}"); got=$?
  err=$(cat "$work/err")
  if [ "$got" != "$status" ] || [ "$out" != "$expected" ]; then
    echo "FAILED $name: status $got (expected $status)"; echo "  stdout: $out"; echo "  expected: $expected"; echo "  stderr: $err"
    failures=$((failures + 1))
  elif [ "$status" = 2 ] && { [ -z "$err" ] || [ "$(wc -l <<<"$err")" != 1 ]; }; then
    echo "FAILED $name: expected a one-line message on stderr, got: $err"; failures=$((failures + 1))
  fi
}
said() {  # said NAME MESSAGE: the message of the last expect was exactly this (Wine ends it with CRLF)
  local err; err=$(tr -d '\r' <"$work/err")
  [ "$err" = "hostsim: $2" ] || { echo "FAILED $1 message: $err"; echo "  expected: hostsim: $2"; failures=$((failures + 1)); }
}

expect listing 0 "interface version 5
xsr_InStrCheckType( Type as Integer )
xsr_InStr(Source as String, find as String) as Integer
xsr_StartInStr(Start as Integer, Source as string, find as String) as Integer
xsr_InStrB(Source as String, find as String) as Integer
xsr_StartInStrB(Start as Integer, Source as string, find as String) as Integer" -- "$plugin"
expect calls 0 "5
2
0" -- "$plugin" 'xsr_StartInStrB(3, "abcabc", "bc")' 'xsr_InStrB("aaab", "aab")' 'xsr_InStrB(nil, "a")'
expect unknown-method 2 "" -- "$plugin" 'xsr_Nothing("a")'
# The host's names are read without ASCII case, and so is nil.
expect names-without-case 0 "3
0
3" -- "$plugin" 'XSR_INSTR("abcABC", "C")' 'Xsr_InStrB(NIL, "a")' 'xsr_startinstrb(2, "abab", "ab")'
expect too-few-arguments 2 "" -- "$plugin" 'xsr_InStrB("a")'
expect wrong-type 2 "" -- "$plugin" 'xsr_StartInStrB("1", "a", "a")'
expect nil-integer 2 "" -- "$plugin" 'xsr_StartInStrB(nil, "a", "a")'
expect bad-literal 2 "" -- "$plugin" 'xsr_InStrB("a\q", "a")'
expect trailing-text 2 "" -- "$plugin" 'xsr_InStrB("a", "a") extra'
expect no-plugin-file 2 "" -- "$work/missing.so"
printf 'not a library' >"$work/not-a-plugin.so"
expect not-a-plugin 2 "" -- "$work/not-a-plugin.so"
expect unknown-option 2 "" -- --frobnicate "$plugin"
expect no-arguments 2 "" --

# Calls from standard input share one plugin.
out=$(printf 'xsr_InStrB("abc", "c")\n\nxsr_StartInStrB(2, "abab", "ab")\n' | "${hostsim[@]}" "$plugin" - 2>&1)
[ "$out" = "3
3" ] || { echo "FAILED stdin: $out"; failures=$((failures + 1)); }

# A case file reports each failing line and a summary, status 1.
printf 'xsr_InStrB("abc", "c") => 3\nxsr_InStrB("abc", "c") => 2  # wrong on purpose\n' >"$work/mixed.cases"
expect check-failing 1 "$work/mixed.cases:2: FAILED xsr_InStrB(\"abc\", \"c\")
    expected 2, got 3
1 passed, 1 failed" -- --check "$work/mixed.cases" "$plugin"
printf 'xsr_InStrB("abc", "c") =< 3\n' >"$work/bad.cases"
expect check-malformed 2 "" -- --check "$work/bad.cases" "$plugin"

# A typo must not turn a check green: no file, a folder, or a file without a
# case is bad input, and so is standard input that cannot be read.
expect check-missing 2 "" -- --check "$work/missing.cases" "$plugin"
expect check-folder 2 "" -- --check "$work" "$plugin"
printf '# only a comment\n\nxsr_InStrB("abc", "c")\n' >"$work/empty.cases"
expect check-no-case 2 "" -- --check "$work/empty.cases" "$plugin"
input=$work expect stdin-folder 2 "" -- "$plugin" -

# Messages quote the offending input shortened, other bytes than printable
# ASCII escaped.
head -c 1000000 /dev/zero | tr '\0' x >"$work/long-name"; printf '()\n' >>"$work/long-name"
input=$work/long-name expect long-method-name 2 "" -- "$plugin" -
[ "$(wc -c <"$work/err")" -lt 300 ] && grep -qF '"xxxxxxxxxx' "$work/err" && grep -qF '... (1000000 bytes)' "$work/err" ||
  { echo "FAILED long-method-name message: $(head -c 300 "$work/err")"; failures=$((failures + 1)); }
printf 'xsr_InStrB("a", "a")\0junk\n' >"$work/nul-line"
input=$work/nul-line expect nul-in-line 2 "" -- "$plugin" -
grep -qF 'unexpected text after the call: "\x00junk"' "$work/err" ||
  { echo "FAILED nul-in-line message: $(cat "$work/err")"; failures=$((failures + 1)); }

# Arguments are UTF-8 text on both builds, taken as they are; bytes that are
# not text (which a Windows command line cannot carry) are refused, and so is
# U+FFFD, what Wine makes of them.
expect utf8-argument 0 "3" -- "$plugin" 'xsr_InStrB("éb", "b")'
expect raw-byte-argument 2 "" -- "$plugin" $'xsr_InStrB("a\xffb", "b")'
expect replacement-character-argument 2 "" -- "$plugin" 'xsr_InStrB("a�b", "b")'

# --sjis converts string literals from UTF-8 to code page 932.
expect sjis 0 "10" -- --sjis "$plugin" 'xsr_InStr("ｶﾀｶﾅとひらがなABC", "abc")'
expect sjis-kanji 0 "3" -- --sjis "$plugin" 'xsr_InStr("日本語の文字", "語")'
# Half-width katakana are one byte in code page 932 and three in UTF-8.
expect sjis-half-width-katakana 0 "5
0
10" -- --sjis "$plugin" 'xsr_InStr("ｱｲｳｴｵ","ｵ")' 'xsr_InStr("ｱｲｳｴｵ","ｶ")' 'xsr_InStrB("ｱｲｳｴｵｶｷｸｹｺ","ｺ")'
# Its messages tell bytes that are not UTF-8 from a character without a form
# in 932, and name it; the bytes can only come from standard input or a file.
printf 'xsr_InStr("\x93\xFA", "a")\n' >"$work/not-utf8.calls"  # 日 in Shift_JIS
input=$work/not-utf8.calls expect sjis-invalid-utf8 2 "" -- --sjis "$plugin" -
said sjis-invalid-utf8 'standard input:1: xsr_InStr("\x93\xFA", "a"): argument 1 of xsr_InStr: not valid UTF-8: "\x93" (--sjis reads UTF-8 text)'
expect sjis-no-cp932-form 2 "" -- --sjis "$plugin" 'xsr_InStr("😀", "a")'
said sjis-no-cp932-form 'argument 1 of xsr_InStr: "😀" (U+1F600) has no Shift_JIS (code page 932) form'
# Escapes are bytes and pass as they stand: raw bytes and Japanese text mix.
expect sjis-escapes-are-bytes 0 "5
2
1" -- --sjis "$plugin" 'xsr_InStrB("日本\xFF", "\xFF")' 'xsr_InStr("\x82\xA2あ", "あ")' 'xsr_InStrB("\x82\xA0", "あ")'
# Characters that only map one way, onto another character's bytes, are
# refused on both builds; the characters whose bytes they are convert.
for character in 〜 ¥ ‾ ‖ − ¬ ¢ £ —; do
  expect "sjis-one-way-$character" 2 "" -- --sjis "$plugin" "xsr_InStr(\"$character\", \"a\")"
done
expect sjis-wave-dash-is-not-fullwidth-tilde 2 "" -- --sjis "$plugin" 'xsr_InStr("〜", "～")'
expect sjis-their-counterparts 0 "3
3
4" -- --sjis "$plugin" 'xsr_InStrB("～∥－", "∥")' 'xsr_InStrB("￠￡￢", "￡")' 'xsr_InStrB("―\\~", "~")'

# Standard input and case files are read by the characters of their code
# page. In 932 a 0x5C after a lead byte is that character's second byte:
# every lead byte with 0x5C (ソ 表 能 予 十 申 構 and the rest, defined or
# not), before the closing quote, before an escape and before more text.
fu=$'\x83\x74' to=$'\x83\x67'  # フ and ト in Shift_JIS
: >"$work/5c.cases"
for lead in $(seq 129 159) $(seq 224 252); do
  hex=$(printf %02X "$lead") && c=$(printf "\\x$hex\\x5C")
  printf 'xsr_InStr("%s", "%s") => 2\n' "$c$fu$to" "$fu" "a$c" "$c" >>"$work/5c.cases"
  printf 'xsr_InStrB("%s\\\\", "\\\\") => 2\nxsr_InStr("%s\\\\", "\\\\") => 2\n' "$c" "$c" >>"$work/5c.cases"
done
sed 's/ => 2$//' "$work/5c.cases" >"$work/5c.calls"
# ソ followed by the text \x5C: in 932 one character and three letters, in
# 1252 a byte and an escape.
printf 'xsr_InStrB("\x83\\x5C", "x")\n' >"$work/so.calls"
if [ "$code_page" = 932 ]; then
  expect second-byte-5c-case-file 0 "240 passed, 0 failed" -- --check "$work/5c.cases" "$plugin"
  input=$work/5c.calls expect second-byte-5c-prompt 0 "$(yes 2 | head -n 240)" -- "$plugin" -
  input=$work/so.calls expect second-byte-5c-then-escape-text 0 3 -- "$plugin" -
  # UTF-8 without a byte-order mark is read as 932 too, and ends here in a
  # bad literal: あ's last byte takes the backslash after it.
  printf 'xsr_InStr("あ\\\\", "\\\\") => 2\n' >"$work/utf8.cases"
  expect utf8-read-as-932 2 "" -- --check "$work/utf8.cases" "$plugin"
  expect utf8-read-with-sjis 0 "1 passed, 0 failed" -- --sjis --check "$work/utf8.cases" "$plugin"
  # Messages show the input's characters as text (here UTF-8).
  printf 'xsr_InStrB("\x83\x5C", "a") \x93\xFA\n' >"$work/after.calls"
  input=$work/after.calls expect shift-jis-text-after-the-call 2 "" -- "$plugin" -
  said shift-jis-text-after-the-call 'standard input:1: xsr_InStrB("ソ", "a") 日: unexpected text after the call: "日"'
else
  input=$work/so.calls expect one-byte-code-page-5c-is-a-backslash 0 0 -- "$plugin" -
  expect one-byte-code-page-case-file 2 "" -- --check "$work/5c.cases" "$plugin"
fi

# A UTF-8 byte-order mark (Notepad's "UTF-8 with BOM") is dropped and makes
# the input UTF-8, with --sjis or without: あ ends in 0x82, which in 932
# would take the backslash after it.
printf '\xEF\xBB\xBFxsr_InStrB("あ\\\\", "\\\\") => 4\n' >"$work/bom.cases"
expect bom-case-file 0 "1 passed, 0 failed" -- --check "$work/bom.cases" "$plugin"
printf '\xEF\xBB\xBFxsr_InStr("日本語\\\\", "語") => 3\n' >"$work/bom-sjis.cases"
expect bom-case-file-sjis 0 "1 passed, 0 failed" -- --sjis --check "$work/bom-sjis.cases" "$plugin"
printf '\xEF\xBB\xBFxsr_InStrB("あ\\\\", "\\\\")\n' >"$work/bom.calls"
input=$work/bom.calls expect bom-prompt 0 4 -- "$plugin" -
# Only at the start: further on it is text.
printf 'xsr_InStrB("a", "a")\n\xEF\xBB\xBFxsr_InStrB("a", "a")\n' >"$work/bom-later.calls"
input=$work/bom-later.calls expect bom-later 2 1 -- "$plugin" -

# A line that begins with Ctrl+Z ends the calls, as it ends typed input at a
# Windows console.
printf 'xsr_InStrB("abc", "c")\n\x1A\r\nxsr_InStrB("abc", "b")\n' >"$work/ctrl-z.calls"
input=$work/ctrl-z.calls expect ctrl-z-ends-the-prompt 0 3 -- "$plugin" -
printf 'xsr_InStrB("abc", "c") => 3\n\x1A\nnot a call\n' >"$work/ctrl-z.cases"
expect ctrl-z-ends-a-case-file 0 "1 passed, 0 failed" -- --check "$work/ctrl-z.cases" "$plugin"

# An error at the prompt or in a case file names the line and the call.
printf 'xsr_InStrB("abc", "c")\n\nxsr_InStrB("a")\n' >"$work/wrong.calls"
input=$work/wrong.calls expect prompt-error-names-the-line 2 3 -- "$plugin" -
said prompt-error-names-the-line 'standard input:3: xsr_InStrB("a"): xsr_InStrB takes 2 argument(s), got 1'
printf 'xsr_InStrB("abc", "c") => 3\nxsr_InStrB("a") => 1  # one argument\n' >"$work/wrong.cases"
expect case-error-names-the-line 2 "" -- --check "$work/wrong.cases" "$plugin"
said case-error-names-the-line "$work/wrong.cases:2: xsr_InStrB(\"a\"): xsr_InStrB takes 2 argument(s), got 1"
printf '# a comment\nxsr_InStrB("a\\q", "a") => 1\n' >"$work/bad-escape.cases"
expect case-parse-error-names-the-line 2 "" -- --check "$work/bad-escape.cases" "$plugin"
said case-parse-error-names-the-line "$work/bad-escape.cases:2: xsr_InStrB(\"a\\q\", \"a\") => 1: unknown escape in string literal"
# Text outside ASCII in a message shows as text.
expect text-after-the-call 2 "" -- "$plugin" 'xsr_InStrB("a", "a") 語'
said text-after-the-call 'unexpected text after the call: "語"'
expect unknown-option-text 2 "" -- --ファイル "$plugin"
said unknown-option-text 'unknown option "--ファイル" (see --help)'

# & < > | ^, which a Command Prompt line takes as its own, are plain
# characters at the prompt and in a case file, and the escapes that the
# guides give for them stand for them.
: >"$work/metacharacters.calls"
for pair in '&:26' '<:3C' '>:3E' '|:7C' '^:5E'; do
  printf 'xsr_InStrB("a%sb", "%s")\nxsr_InStrB("a\\x%sb", "%s")\n' "${pair%:*}" "${pair%:*}" "${pair#*:}" "${pair%:*}" >>"$work/metacharacters.calls"
done
input=$work/metacharacters.calls expect metacharacters-prompt 0 "$(yes 2 | head -n 10)" -- "$plugin" -
sed 's/$/ => 2/' "$work/metacharacters.calls" >"$work/metacharacters.cases"
expect metacharacters-case-file 0 "10 passed, 0 failed" -- --check "$work/metacharacters.cases" "$plugin"

# --help's example runs as written, in a folder holding hostsim and the
# plugin (hostsim.exe's, in Command Prompt: hostsim_windows_test.sh).
if [ ${#hostsim[@]} = 1 ]; then
  example=$("${hostsim[@]}" --help | sed -n 's/^    \(hostsim .*\)$/\1/p')
  mkdir "$work/example" && cp "${hostsim[0]}" "$plugin" "$work/example/"
  got=$(cd "$work/example" && PATH=$PWD:$PATH bash -c "$example" 2>&1)
  [ -n "$example" ] && [ "$got" = 5 ] || { echo "FAILED --help's example [$example]: $got"; failures=$((failures + 1)); }
fi

# --trace shows the host's side on stderr.
trace=$("${hostsim[@]}" --trace "$plugin" 2>&1 >/dev/null)
grep -q 'request "RegisterPluginVersion" -> given' <<<"$trace" && grep -q 'call RegisterPluginVersion(5)' <<<"$trace" ||
  { echo "FAILED trace: $trace"; failures=$((failures + 1)); }

echo "hostsim command line: $failures failure(s)"
[ "$failures" = 0 ]
