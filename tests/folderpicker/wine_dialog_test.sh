#!/usr/bin/env bash
# wine_dialog_test.sh WINE_RUN PREFIX HOSTSIM_EXE FOLDERPICKER_DLL WORK_FOLDER PICTURES DOCS
# SelectFolder in the Windows build, end to end under Wine with the real shell
# folder browser on a private X server. First the guides' pictures: the
# dialog opened on C:\Projects\Invoices in code page 1252 and on
# C:\プロジェクト\請求書 in 932, taken into PICTURES, must look like DOCS/
# select_folder_dialog.png and select_folder_dialog.ja.png. Return takes the
# folder the dialog opened on, the current directory, and Escape gives nil. A
# current directory that the ANSI code page cannot carry (a Japanese name
# under 1252, 300 bytes under 932) is no start: the status line stays empty
# and Return gives the desktop folder. Then folders chosen
# through the dialog (keys into the tree, to a subfolder): names the ANSI code
# page cannot carry whole, with code page 932 paths of 259, 260, 262 and 300
# bytes, and with the default code page a name outside it; and in the default
# code page ASCII paths of 259, 260 and 271 bytes, folders of 240 and 241 c's
# side by side, and names that end in a dot or a space beside the name
# without. Only a path that is the folder's own, whole, and opens it comes
# back. Every wait is bounded; the X server and every Wine process of the
# private prefix are stopped on the way out.
set -uo pipefail
wine_run=$1 prefix=$2 hostsim=$3 plugin=$4 work_root=$5 pictures=$6 docs=$7
export WINEPREFIX=$prefix
failures=0
xvfb_pid=

mkdir -p "$work_root"
work=$(mktemp -d "$work_root/run.XXXXXX")
drive_c=
cleanup() {
  WINEPREFIX=$prefix timeout 20 wineserver -k >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work" ${drive_c:+"$drive_c"}
}
trap cleanup EXIT
fail() { echo "FAILED $*"; failures=$((failures + 1)); }

# A free display, chosen by the server, which writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 </dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")

timeout 120 "$wine_run" "$prefix" --init || { echo "could not make the Wine prefix $prefix"; exit 1; }

# dialog_result NAME FOLDER KEYS [VARIABLE=VALUE...]: opens the dialog from
# FOLDER with those additions to the environment, presses KEYS, and leaves in
# $got what hostsim printed; nonzero when no dialog showed. With $picture_file
# set, it first takes a picture of the dialog into that file.
dialog_result() {
  local name=$1 folder=$2 keys=$3 window pid up key; shift 3
  got=
  # The run's output files exist before the listing below: made later, they
  # would change a folder on the way after it was listed.
  : >"$work/$name.out"
  : >"$work/$name.err"
  # Wine's folder browser compares item lists that carry each folder's last
  # access time; a folder on the way that changed since it was last listed
  # loses the initial selection. Listing each one now brings them up to date.
  up=$folder
  while ls -a "$up" >/dev/null && [ "$up" != / ]; do up=$(dirname "$up"); done
  (cd "$folder" && exec env "$@" timeout 90 "$wine_run" "$prefix" "$hostsim" "$plugin" SelectFolder \
     >"$work/$name.out" 2>"$work/$name.err" </dev/null) &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^(Browse for Folder|フォルダーの参照)$' 2>/dev/null | head -n 1)
  if [ -z "$window" ]; then
    fail "$name: no visible folder browser window"; kill "$pid" 2>/dev/null; wait "$pid"; return 1
  fi
  sleep 3  # let the dialog finish drawing its selection and status line, also on a busy machine
  if [ -n "$picture_file" ]; then
    timeout 20 import -window "$window" "$picture_file" 2>/dev/null || fail "$name: no picture of the dialog"
    picture_file=
  fi
  for key in $keys; do
    xdotool windowfocus --sync "$window" key "$key"
    sleep 0.5
  done
  wait "$pid"
  got=$(cat "$work/$name.out")
}

# run_dialog NAME FOLDER KEYS EXPECTED [VARIABLE=VALUE...]. A dialog that
# opened elsewhere than on FOLDER (the desktop, the drive's root) lost its
# initial selection to a folder on the way that another test changed
# meanwhile (the suite writes into the build tree beside this run's folder);
# it answers a folder outside this run's, which no case expects. Such a run
# is tried again, twice at most; any other answer counts at once.
run_dialog() {
  local name=$1 folder=$2 keys=$3 expected=$4 try; shift 4
  for try in 1 2 3; do
    dialog_result "$name" "$folder" "$keys" "$@" || return
    [ "$got" = "$expected" ] && return
    if [[ $got == FolderItem* && $got != "FolderItem(\"$(shown "$(cd "$work" && pwd -P)")"* && $try -lt 3 ]]; then
      echo "$name: the dialog opened outside this run's folder ($got); trying again" >&2
      continue
    fi
    break
  done
  fail "$name: got [$got], expected [$expected]"; sed 's/^/  | /' "$work/$name.err"
}

# escaped PATH [CODE_PAGE]: a Windows path as hostsim shows a FolderItem's
# path: in that code page, backslashes and quotes escaped, other bytes outside
# printable ASCII as \xNN.
escaped() {
  printf '%s' "$1" | iconv -f UTF-8 -t "${2:-CP1252}" |
    perl -0777 -pe 's/([\\"])/\\$1/g; s/([^\x20-\x7e])/sprintf("\\x%02X", ord $1)/ge'
}

# shown FOLDER [CODE_PAGE]: the folder as hostsim shows it, on drive Z:.
shown() { escaped "Z:$(printf '%s' "$1" | tr / '\\')" "${2:-}"; }

# The tree has the keyboard after shift+Tab from OK; Right opens the folder
# the dialog opened on, Right again moves to its first subfolder.
to_subfolder='shift+Tab Right Right'

# fresh_folder NAME [SUBFOLDER]: a folder of its own under the run's folder,
# holding SUBFOLDER when one is given.
fresh_folder() {
  local folder
  folder=$(mkdir "$work/$1" && cd "$work/$1" && pwd -P) || return 1
  [ -z "${2:-}" ] || mkdir "$folder/$2"
  printf '%s' "$folder"
}

picture_file=
# picture NAME FOLDER CODE_PAGE: the dialog opened on C:\FOLDER, made for it
# alone, in that code page, pictured into PICTURES/NAME, which must look like
# DOCS/NAME: the same size, and at most one pixel in 200 otherwise.
picture() {
  local name=$1 folder=$2 code_page=$3 linux differing
  linux=$prefix/drive_c/$(tr '\\' / <<<"$folder")
  mkdir -p "$linux" || { fail "could not make C:\\$folder"; return; }
  picture_file=$pictures/$name
  rm -f "$picture_file"
  run_dialog "picture-$name" "$linux" Return \
    "FolderItem(\"$(escaped "C:\\$folder" "CP$code_page")\")" WINE_CODE_PAGE="$code_page"
  rm -rf "$prefix/drive_c/${folder%%\\*}"
  [ -s "$pictures/$name" ] || { fail "no picture $pictures/$name"; return; }
  differing=$(compare -metric AE -fuzz 10% "$pictures/$name" "$docs/$name" null: 2>&1)
  if [ "$(identify -format %wx%h "$pictures/$name")" != "$(identify -format %wx%h "$docs/$name" 2>&1)" ] ||
     ! [ "${differing%% *}" -le $(($(identify -format '%w*%h' "$pictures/$name") / 200)) ] 2>/dev/null; then
    fail "the dialog no longer looks like docs/$name ($differing pixels differ): see $pictures/$name, and if the change is meant, copy it to $docs/"
  fi
}
# The pictures show C:\ as a Windows user has it: nothing else of this test's is there.
mkdir -p "$pictures"
rm -rf "$prefix"/drive_c/sf.*
picture select_folder_dialog.png 'Projects\Invoices' 1252
picture select_folder_dialog.ja.png 'プロジェクト\請求書' 932

start=$(fresh_folder start)
run_dialog return "$start" Return "FolderItem(\"$(shown "$start")\")"
run_dialog escape "$start" Escape nil

# The default code page (1252 here) has é but no Japanese.
latin=$(fresh_folder latin café)
run_dialog code-page-1252 "$latin" "$to_subfolder Return" "FolderItem(\"$(shown "$latin/café")\")"
outside=$(fresh_folder outside 日本語フォルダ)
run_dialog outside-code-page-1252 "$outside" "$to_subfolder Return" nil

# Code page 932 (and the dialog's title Japanese). あ is two bytes there
# (three in UTF-8, one wide character), so the ANSI path outgrows MAX_PATH
# while the wide one fits.
japanese=(WINE_CODE_PAGE=932)
short=$(fresh_folder cp932 あいう)
run_dialog code-page-932 "$short" "$to_subfolder Return" "FolderItem(\"$(shown "$short/あいう" CP932)\")" "${japanese[@]}"

# cp932_folder BYTES: a folder whose only subfolder's full path (Z:\...) is
# BYTES long in code page 932: a parent of 150 bytes, then あ and x.
cp932_folder() {
  local parent=$work/long$1 length half
  length=$((2 + ${#parent}))  # Z: and the ASCII path
  [ "$length" -le 149 ] || { echo "the work folder's path is too long for the test" >&2; return 1; }
  parent+=$(printf '%*s' $((150 - length)) '' | tr ' ' p)
  half=$((($1 - 150 - 1 - 1) / 2))  # the backslash, and at least one x
  mkdir -p "$parent/$(printf '%*s' "$half" '' | sed 's/ /あ/g')$(printf '%*s' $(($1 - 151 - 2 * half)) '' | tr ' ' x)"
  printf '%s' "$parent"
}
for bytes in 259 260 262 300; do
  parent=$(cp932_folder "$bytes") || { fail "no folder of $bytes bytes"; continue; }
  child=$(find "$parent" -mindepth 1 -maxdepth 1)
  [ "$(shown "$child" CP932 | perl -pe 's/\\x[0-9A-F]{2}/./g; s/\\(.)/$1/g' | wc -c)" = "$bytes" ] ||
    { fail "the folder for $bytes bytes is $(shown "$child" CP932) "; continue; }
  expected=nil
  [ "$bytes" -lt 260 ] && expected="FolderItem(\"$(shown "$child" CP932)\")"
  run_dialog "path-of-$bytes-bytes-in-code-page-932" "$parent" "$to_subfolder Return" "$expected" "${japanese[@]}"
done

# no_start NAME FOLDER [VARIABLE=VALUE...]: a current directory that the ANSI
# code page cannot carry is no start: the dialog opens with no status text
# (the rows above the tree are of one colour) and Return gives the top of the
# tree, the desktop folder.
no_start() {
  local name=$1 folder=$2; shift 2
  picture_file=$work/$name.png
  dialog_result "$name" "$folder" Return "$@" || return
  [[ $got == 'FolderItem("C:\\users\\'*'\\Desktop")' ]] || fail "$name: got [$got], expected the desktop folder"
  if [ "$(convert "$work/$name.png" -crop x55+0+0 +repage -format %k info:)" != 1 ]; then
    cp "$work/$name.png" "$pictures/"; fail "$name: the dialog opened with a status text (see $pictures/$name.png)"
  fi
}
no_start current-directory-outside-code-page-1252 "$outside/日本語フォルダ"
no_start current-directory-of-300-bytes-in-code-page-932 "$(find "$(cp932_folder 300)" -mindepth 1 -maxdepth 1)" \
  "${japanese[@]}"

# Paths the shell cuts, and names Windows' path rules change, in the default
# code page. They are made on drive C: of the prefix, whose short paths make
# any length: C:\sf.XXXXXX\NAME is 18 bytes for a NAME of 5, so a folder of n
# c's in it has a path of 19 + n bytes.
drive_c=$(mktemp -d "$prefix/drive_c/sf.XXXXXX") || { fail "could not make a folder on drive C:"; exit 1; }
cs() { printf '%*s' "$1" '' | tr ' ' c; }
# on_drive_c NAME SUBFOLDER...: the Linux path of a folder C:\sf.XXXXXX\NAME holding those.
on_drive_c() {
  local folder=$drive_c/$1 sub; shift
  mkdir "$folder" || return 1
  for sub in "$@"; do mkdir "$folder/$sub" || return 1; done
  printf '%s' "$folder"
}
# dos FOLDER: the Windows path of a folder under drive C:.
dos() { printf 'C:%s' "${1#"$prefix/drive_c"}" | tr / '\\'; }

for bytes in 259 260 271; do
  parent=$(on_drive_c "n${bytes}p" "$(cs $((bytes - 19)))") || { fail "no folder of $bytes bytes"; continue; }
  child=$(dos "$parent/$(cs $((bytes - 19)))")
  [ ${#child} = "$bytes" ] || { fail "the folder for $bytes bytes is $child"; continue; }
  expected=nil
  [ "$bytes" -lt 260 ] && expected="FolderItem(\"$(escaped "$child")\")"
  run_dialog "ascii-path-of-$bytes-bytes-in-code-page-1252" "$parent" "$to_subfolder Return" "$expected"
done

# choose_each NAME FOLDER EXPECTED...: chooses each subfolder of FOLDER in
# turn, as many as there are results expected; the results, in any order, are
# those. (The tree's order of names that differ in dots and spaces is Wine's.)
choose_each() {
  local name=$1 folder=$2 keys=$to_subfolder results=() i=0; shift 2
  for _ in "$@"; do
    dialog_result "$name-$i" "$folder" "$keys Return" || return
    results+=("$got")
    keys+=" Down" i=$((i + 1))
  done
  [ "$(printf '%s\n' "${results[@]}" | sort)" = "$(printf '%s\n' "$@" | sort)" ] ||
    fail "$name: got [${results[*]}], expected [$*] in any order"
}
# Cut to 259 bytes, the path of 241 c's names its sibling of 240.
siblings=$(on_drive_c sibls "$(cs 240)" "$(cs 241)")
choose_each siblings-of-240-and-241-c "$siblings" "FolderItem(\"$(escaped "$(dos "$siblings/$(cs 240)")")\")" nil
# abc. and "abc " name abc to Windows.
names=$(on_drive_c names abc abc. "abc ")
choose_each names-ending-in-a-dot-or-a-space "$names" "FolderItem(\"$(escaped "$(dos "$names/abc")")\")" nil nil

[ $failures = 0 ] && echo "all passed"
exit $((failures > 0))
