#!/usr/bin/env bash
# hostsim_windows_test.sh WINE_RUN PREFIX HOSTSIM_EXE TEXTSEARCH_DLL
# hostsim.exe where its users keep it. From a folder whose name the ANSI code
# page cannot carry (日本語 フォルダ, under code page 1252 and under 932) it
# runs, loads the DLL, reads a case file (whose @reload loads a fresh copy)
# and a version resource. In a console (a pseudo-terminal here), a message
# shows such a path as text where the console's code page has its
# characters, and as \xNN escapes where it has not. In code page 932 the
# runner reads Shift_JIS: the command-line test runs with its Shift_JIS
# input, and calls typed at a console, ended by Ctrl+Z, are read in the
# console's code page. The examples that --help gives run as written in
# Command Prompt.
set -uo pipefail
wine_run=$1 prefix=$2 hostsim=$3 dll=$4
here=$(cd "$(dirname "$0")" && pwd)
# Every Wine run goes through wine_run.sh, which sets the locale Wine needs
# (WINE_CODE_PAGE picks the ANSI code page), whatever the caller's.
failures=0
fail() { echo "FAILED $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

folder="$work/日本語 フォルダ"
mkdir "$folder" && cp "$hostsim" "$dll" "$folder/" || exit 1
printf 'xsr_InStrB("abc", "c") => 3\n@reload\nxsr_StartInStrB(3, "abcabc", "bc") => 5\n' >"$folder/calls.cases"
windows=Z:$(tr / '\\' <<<"$folder")
escaped() { perl -pe 's/([\x80-\xff])/sprintf("\\x%02X", ord $1)/ge' <<<"$1"; }
# What Wine's console on a terminal drew, as lines: blanks for its cursor
# moves, its other escape sequences dropped.
screen() { perl -pe 's/\e\[(\d+)C/" " x $1/ge; s/\e\[[?0-9;]*[A-Za-z]//g; s/\e\][^\a]*\a//g; s/\r//g'; }

# typed: $work/typed.keys typed at a console into hostsim.exe - (in
# WINE_CODE_PAGE), its screen and exit status in $work/typed.screen. The terminal
# is raw, so that the console does its own line editing whenever it starts
# reading.
typed() {
  rm -f "$work/ready" "$work/done"
  { for _ in $(seq 600); do [ -e "$work/ready" ] && break; sleep 0.1; done
    cat "$work/typed.keys"
    for _ in $(seq 600); do [ -e "$work/done" ] && break; sleep 0.1; done; } |
    (cd "$work" && timeout 60 script -qec \
      "stty raw -echo cols 1000; touch '$work/ready'; '$wine_run' '$prefix' '$folder/hostsim.exe' '$windows\\textsearch.dll' -; echo \"status \$?\"; touch '$work/done'" \
      /dev/null) | screen >"$work/typed.screen"
}

for code_page in 1252 932; do
  export WINE_CODE_PAGE=$code_page
  run() { (cd "$work" && "$wine_run" "$prefix" "$folder/hostsim.exe" "$@" 2>&1); }

  [ "$(run "$windows\\textsearch.dll" 'xsr_StartInStrB(3, "abcabc", "bc")')" = 5 ] ||
    fail "$code_page: a call on the DLL in $windows: $(run "$windows\\textsearch.dll" 'xsr_InStrB("a", "a")')"
  [ "$(run --check "$windows\\calls.cases" "$windows\\textsearch.dll")" = "2 passed, 0 failed" ] ||
    fail "$code_page: the case file in $windows: $(run --check "$windows\\calls.cases" "$windows\\textsearch.dll")"
  info=$(run --version-info "$windows\\textsearch.dll") && [ "$(head -n 1 <<<"$info")" = "FILEVERSION: $(run --version | cut -d' ' -f2).0" ] ||
    fail "$code_page: --version-info of the DLL in $windows: $info"
  listing=$(cd "$folder" && "$wine_run" "$prefix" ./hostsim.exe textsearch.dll 2>&1)
  [ "$(head -n 1 <<<"$listing")" = "interface version 5" ] || fail "$code_page: the DLL beside hostsim.exe: $listing"

  # A message in a console, whose code page follows the ANSI one (437 beside
  # 1252), which this shows to be the one meant. Wine's console on a
  # terminal draws the screen with escape sequences, blanks as cursor moves.
  # So does the option that it does not know.
  console() { (cd "$work" &&
    timeout 60 script -qec "stty cols 1000; '$wine_run' '$prefix' '$folder/hostsim.exe' $1" /dev/null </dev/null | screen | grep -a 'hostsim:'); }
  message=$(console "'$windows\\café.dll'")
  if [ $code_page = 932 ]; then shown="$windows\\$(escaped café).dll" option=--ファイル
  else shown="Z:$(tr / '\\' <<<"$work")\\$(escaped "日本語 フォルダ")\\café.dll" option=$(escaped --ファイル); fi
  [ "$message" = "hostsim: cannot load plugin: cannot load $shown (error 126)" ] ||
    fail "$code_page: the console showed [$message], expected [hostsim: cannot load plugin: cannot load $shown (error 126)]"
  message=$(console "--ファイル textsearch.dll")
  [ "$message" = "hostsim: unknown option \"$option\" (see --help)" ] ||
    fail "$code_page: the console showed [$message], expected [hostsim: unknown option \"$option\" (see --help)]"

  # Calls typed at a console are read in its code page: an é typed beside
  # 1252 is 437's 0x82 (in 1252 a low quote), and shows as é again.
  if [ $code_page = 1252 ]; then
    printf 'xsr_InStrB("a", "a") é\r' >"$work/typed.keys"
    typed
    grep -a -qxF 'hostsim: standard input:1: xsr_InStrB("a", "a") é: unexpected text after the call: "é"' "$work/typed.screen" ||
      fail "1252: an é typed at the console showed: $(grep -a hostsim: "$work/typed.screen")"
    continue
  fi

  "$here/hostsim_cli_test.sh" "env WINE_CODE_PAGE=932 $wine_run $prefix $hostsim" "$dll" 932 >"$work/cli.out" 2>&1 ||
    fail "932: the command line: $(grep -a -A4 FAILED "$work/cli.out")"

  # Typed at a console in 932: every character whose second byte is 0x5C
  # (the terminal's UTF-8, which the console turns into 932), then Ctrl+Z
  # and Enter, after which nothing runs.
  : >"$work/typed.keys"
  count=0
  for lead in $(seq 129 159) $(seq 224 252); do
    hex=$(printf %02X "$lead")
    character=$(printf "\\x$hex\\x5C" | iconv -f CP932 -t UTF-8 2>/dev/null) || continue
    [ "$(printf %s "$character" | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n')" = "${hex,,}5c" ] || continue
    printf 'xsr_InStr("a%s", "%s")\rxsr_InStr("%sフト", "フ")\r' "$character" "$character" "$character" >>"$work/typed.keys"
    count=$((count + 2))
  done
  printf '\x1A\rxsr_InStrB("abc", "c")\r' >>"$work/typed.keys"
  typed
  results=$(grep -a -x '[0-9]*' "$work/typed.screen")
  [ "$count" -ge 90 ] && [ "$results" = "$(yes 2 | head -n "$count")" ] && grep -a -qx 'status 0' "$work/typed.screen" ||
    fail "932: $count calls typed at the console, ended by Ctrl+Z, showed: $(grep -a -v -x 2 "$work/typed.screen" | tail -n 5)"
done

# --help's examples, as Command Prompt runs them from a batch file, in the
# folder of hostsim.exe and the DLL: a call, and & written as \x26.
examples=$(cd "$folder" && "$wine_run" "$prefix" ./hostsim.exe --help | sed -n 's/^    \(hostsim\.exe .*\)$/\1/p')
[ "$(wc -l <<<"$examples")" = 2 ] || fail "--help shows not two example commands: $examples"
{ printf '@echo off\r\n'; sed 's/$/\r/' <<<"$examples"; } >"$folder/example.bat"
(cd "$folder" && WINE_CODE_PAGE=1252 "$wine_run" "$prefix" cmd /c example.bat </dev/null >"$work/example.out" 2>&1)
[ "$(tr -d '\r' <"$work/example.out")" = "5
2" ] || fail "--help's examples [$examples] printed: $(cat "$work/example.out")"
# Written as itself, the & cuts the call, as the guides warn.
printf '@echo off\r\nhostsim.exe textsearch.dll "xsr_InStrB(\\"a&b\\", \\"&\\")"\r\n' >"$folder/ampersand.bat"
(cd "$folder" && WINE_CODE_PAGE=1252 "$wine_run" "$prefix" cmd /c ampersand.bat </dev/null >"$work/ampersand.out" 2>&1)
grep -aqx 'hostsim: unterminated string literal' <(tr -d '\r' <"$work/ampersand.out") ||
  fail "an & written as itself in Command Prompt: $(cat "$work/ampersand.out")"

echo "hostsim.exe on Windows: $failures failure(s)"
[ $failures = 0 ]
