#!/usr/bin/env bash
# hostsim_cli_test.sh "HOSTSIM [prefix words]" TEXTSEARCH_PLUGIN
# The runner's command line: listing, calls, standard input, case files, and a
# one-line message with status 2 for every kind of bad input.
set -uo pipefail
read -r -a hostsim <<<"$1"
plugin=$2
failures=0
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
[ "$(wc -c <"$work/err")" -lt 200 ] && grep -qF '"xxxxxxxxxx' "$work/err" && grep -qF '... (1000000 bytes)' "$work/err" ||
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
expect sjis-invalid-utf8 2 "" -- --sjis "$plugin" 'xsr_InStr("\xff", "a")'
expect sjis-no-cp932-form 2 "" -- --sjis "$plugin" 'xsr_InStr("😀", "a")'
# Characters that only map one way, onto another character's bytes, are
# refused on both builds; the characters whose bytes they are convert.
for character in 〜 ¥ ‾ ‖ − ¬ ¢ £ —; do
  expect "sjis-one-way-$character" 2 "" -- --sjis "$plugin" "xsr_InStr(\"$character\", \"a\")"
done
expect sjis-wave-dash-is-not-fullwidth-tilde 2 "" -- --sjis "$plugin" 'xsr_InStr("〜", "～")'
expect sjis-their-counterparts 0 "3
3
4" -- --sjis "$plugin" 'xsr_InStrB("～∥－", "∥")' 'xsr_InStrB("￠￡￢", "￡")' 'xsr_InStrB("―\\~", "~")'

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
