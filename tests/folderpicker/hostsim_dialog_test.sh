#!/usr/bin/env bash
# hostsim_dialog_test.sh HOSTSIM FOLDERPICKER_PLUGIN
# SelectFolder through the runner over the stand-in shell's line-based dialog:
# answers come on standard input, the dialog on standard error, the result on
# standard output. Run from a fresh folder holding one subfolder.
set -uo pipefail
hostsim=$(realpath "$1") plugin=$(realpath "$2")
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/sub"
cd "$work" && here=$(pwd -P)

# expect NAME ANSWERS EXPECTED_RESULT [TEXT_THE_DIALOG_SHOWS...]
expect() {
  local name=$1 answers=$2 expected=$3; shift 3
  local out status
  out=$(printf '%b' "$answers" | timeout 20 "$hostsim" "$plugin" SelectFolder 2>"$work/dialog"); status=$?
  if [ "$status" != 0 ] || [ "$out" != "$expected" ]; then
    echo "FAILED $name: status $status, result [$out], expected [$expected]"; sed 's/^/  | /' "$work/dialog"
    failures=$((failures + 1)); return
  fi
  for shown in "$@"; do
    grep -qxF -- "$shown" "$work/dialog" && continue
    echo "FAILED $name: the dialog did not show [$shown]"; sed 's/^/  | /' "$work/dialog"
    failures=$((failures + 1)); return
  done
}

opening=("  highlighted: $here" "  status text: $here")
expect opening-folder-chosen '\n' "FolderItem(\"$here\")" "${opening[@]}" "  chosen: $here"
expect typed-folder-chosen 'sub\n\n' "FolderItem(\"$here/sub\")" \
  "${opening[@]}" "  highlighted: $here/sub" "  status text: $here/sub"
expect folder-given-by-relative-path "../${here##*/}/sub\n\n" "FolderItem(\"$here/sub\")"
expect end-of-input-cancels '' nil "${opening[@]}" "  cancelled"
expect cancel-after-browsing 'sub\n' nil "  highlighted: $here/sub" "  cancelled"
# A name that is no folder stands for an item outside the file system: the
# status text stays, and the dialog will not return it.
expect item-without-path 'sub\nPrinters\n\n' nil \
  "  highlighted: Printers (not in the file system)" "  status text: $here/sub" \
  "  only file-system folders can be chosen"

# A line is everything up to its newline: a NUL inside it makes it no
# folder's name, and the next line is read as typed.
expect nul-in-a-line 'sub\000junk\nsub\n\n' "FolderItem(\"$here/sub\")" \
  "  highlighted: sub\\x00junk (not in the file system)" "  highlighted: $here/sub" "  chosen: $here/sub"

[ $failures = 0 ] && echo "all passed"
exit $((failures > 0))
