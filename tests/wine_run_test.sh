#!/usr/bin/env bash
# wine_run_test.sh PREFIX: Wine as tests/wine_run.sh starts it does not
# depend on the caller's locale. Run from a folder with a Japanese name,
# under each of several callers' locales (none at all as in a fresh
# container, POSIX, C.UTF-8, a Japanese one), Wine opens that folder as its
# working directory and speaks English (code page 1252); WINE_CODE_PAGE=932
# makes it Japanese; any other WINE_CODE_PAGE is refused with a message.
set -uo pipefail
prefix=$1
wine_run=$(cd "$(dirname "$0")" && pwd)/wine_run.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED $*"; failures=$((failures + 1)); }
folder="$work/日本語 フォルダ"
mkdir "$folder"
# A Japanese locale for the caller, as a developer's shell may have one.
localedef -i ja_JP -f UTF-8 "$work/ja_JP.UTF-8" >/dev/null 2>&1 || { echo "could not make a ja_JP.UTF-8 locale"; exit 1; }

# run LOCALE... -- COMMAND...: the command through wine_run.sh from the
# folder, in an environment of PATH and those variables alone.
run() {
  local locale=()
  while [ "$1" != -- ]; do locale+=("$1"); shift; done; shift
  (cd "$folder" && env -i PATH=/usr/bin:/bin "${locale[@]}" "$wine_run" "$prefix" "$@" 2>"$work/err")
}
ascii_part="Z:$(tr / '\\' <<<"$work")\\"
for locale in "" "LC_ALL=POSIX" "LANG=C.UTF-8" "LC_ALL=C.UTF-8 LANG=C" "LOCPATH=$work LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8"; do
  read -r -a variables <<<"$locale"
  got=$(run "${variables[@]}" -- cmd /c cd)
  [[ $got == "$ascii_part"* ]] && [ ! -s "$work/err" ] ||
    fail "[$locale]: the working directory is [$got], not the folder in $ascii_part: $(cat "$work/err")"
  got=$(run "${variables[@]}" -- cmd /c chcp)
  [[ $got == "Active code page: "* ]] || fail "[$locale]: Wine spoke [$got], not English"
done
got=$(run "LC_ALL=C.UTF-8" WINE_CODE_PAGE=932 -- cmd /c chcp)
[[ -n $got && $got != "Active code page: "* ]] || fail "WINE_CODE_PAGE=932: Wine spoke [$got], not Japanese"
got=$(run WINE_CODE_PAGE=850 -- cmd /c cd); status=$?
[ "$status" = 2 ] && [ -z "$got" ] && grep -qx "wine_run: WINE_CODE_PAGE must be 1252 or 932, not '850'" "$work/err" ||
  fail "WINE_CODE_PAGE=850: status $status, printed [$got] [$(cat "$work/err")]"
[ $failures = 0 ] && echo "Wine's locale is wine_run.sh's, whatever the caller's"
[ $failures = 0 ]
