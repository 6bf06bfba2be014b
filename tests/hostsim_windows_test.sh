#!/usr/bin/env bash
# hostsim_windows_test.sh WINE_RUN PREFIX HOSTSIM_EXE TEXTSEARCH_DLL
# hostsim.exe where its users keep it. From a folder whose name the ANSI code
# page cannot carry (日本語 フォルダ, under code page 1252 and under 932) it
# runs, loads the DLL, reads a case file (whose @reload loads a fresh copy)
# and a version resource. In a console (a pseudo-terminal here), a message
# shows such a path as text where the console's code page has its
# characters, and as \xNN escapes where it has not. The example that --help
# gives runs as written in Command Prompt.
set -uo pipefail
wine_run=$1 prefix=$2 hostsim=$3 dll=$4
failures=0
fail() { echo "FAILED $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

folder="$work/日本語 フォルダ"
mkdir "$folder" && cp "$hostsim" "$dll" "$folder/" || exit 1
printf 'xsr_InStrB("abc", "c") => 3\n@reload\nxsr_StartInStrB(3, "abcabc", "bc") => 5\n' >"$folder/calls.cases"
windows=Z:$(tr / '\\' <<<"$folder")
escaped() { perl -pe 's/([\x80-\xff])/sprintf("\\x%02X", ord $1)/ge' <<<"$1"; }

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
  message=$(cd "$work" &&
    timeout 60 script -qec "stty cols 1000; '$wine_run' '$prefix' '$folder/hostsim.exe' '$windows\\café.dll'" /dev/null </dev/null |
    perl -pe 's/\e\[(\d+)C/" " x $1/ge; s/\e\[[?0-9;]*[A-Za-z]//g; s/\e\][^\a]*\a//g; s/\r//g' | grep -a 'hostsim:')
  if [ $code_page = 932 ]; then shown="$windows\\$(escaped café).dll"
  else shown="Z:$(tr / '\\' <<<"$work")\\$(escaped "日本語 フォルダ")\\café.dll"; fi
  [ "$message" = "hostsim: cannot load plugin: cannot load $shown (error 126)" ] ||
    fail "$code_page: the console showed [$message], expected [hostsim: cannot load plugin: cannot load $shown (error 126)]"
done

# --help's example, as Command Prompt runs it from a batch file, in the folder
# of hostsim.exe and the DLL.
example=$(cd "$folder" && "$wine_run" "$prefix" ./hostsim.exe --help | sed -n 's/^    \(hostsim\.exe .*\)$/\1/p')
[ -n "$example" ] || fail "--help shows no example command"
printf '@echo off\r\n%s\r\n' "$example" >"$folder/example.bat"
(cd "$folder" && WINE_CODE_PAGE=1252 "$wine_run" "$prefix" cmd /c example.bat </dev/null >"$work/example.out" 2>&1)
[ "$(cat "$work/example.out")" = 5 ] || fail "--help's example [$example] printed: $(cat "$work/example.out")"

echo "hostsim.exe on Windows: $failures failure(s)"
[ $failures = 0 ]
