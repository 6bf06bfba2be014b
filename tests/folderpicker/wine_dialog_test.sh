#!/usr/bin/env bash
# wine_dialog_test.sh WINE_RUN PREFIX HOSTSIM_EXE FOLDERPICKER_DLL WORK_FOLDER SCREENSHOT
# SelectFolder in the Windows build, end to end under Wine with the real shell
# folder browser on a private X server: Return takes the folder the dialog
# opened on, the current directory, and Escape gives nil. Saves a screenshot
# of the open dialog. Every wait is bounded; the X server and every Wine
# process of the private prefix are stopped on the way out.
set -uo pipefail
wine_run=$1 prefix=$2 hostsim=$3 plugin=$4 work_root=$5 screenshot=$6
export WINEPREFIX=$prefix
failures=0
xvfb_pid=

mkdir -p "$work_root"
work=$(mktemp -d "$work_root/run.XXXXXX")
cleanup() {
  WINEPREFIX=$prefix timeout 20 wineserver -k >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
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

# run_dialog NAME KEY EXPECTED: opens the dialog from a fresh folder, presses KEY.
run_dialog() {
  local name=$1 key=$2 expected=$3 folder window pid up
  # The run's output files exist before the listing below: made later, they
  # would change a folder on the way after it was listed.
  : >"$work/$name.out"
  : >"$work/$name.err"
  folder=$(mktemp -d "$work/start.XXXXXX") && folder=$(cd "$folder" && pwd -P)
  # Wine's folder browser compares item lists that carry each folder's last
  # access time; a folder on the way that changed since it was last listed
  # loses the initial selection. Listing each one now brings them up to date.
  up=$folder
  while ls -a "$up" >/dev/null && [ "$up" != / ]; do up=$(dirname "$up"); done
  (cd "$folder" && exec timeout 90 "$wine_run" "$prefix" "$hostsim" "$plugin" SelectFolder \
     >"$work/$name.out" 2>"$work/$name.err" </dev/null) &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Browse for Folder$' 2>/dev/null | head -n 1)
  if [ -z "$window" ]; then
    fail "$name: no visible \"Browse for Folder\" window"; kill "$pid" 2>/dev/null; wait "$pid"; return
  fi
  sleep 3  # let the dialog finish drawing its selection and status line, also on a busy machine
  if [ -n "$screenshot" ]; then
    import -window "$window" "$screenshot" 2>/dev/null || import -window root "$screenshot"
    screenshot=
  fi
  xdotool windowfocus --sync "$window" key "$key"
  wait "$pid"
  # The folder as hostsim shows it: on drive Z:, backslashes escaped.
  local got shown
  shown=Z:$(printf '%s' "$folder" | sed 's|/|\\\\|g')
  got=$(cat "$work/$name.out")
  expected=${expected/@FOLDER@/"$shown"}
  [ "$got" = "$expected" ] || { fail "$name: got [$got], expected [$expected]"; sed 's/^/  | /' "$work/$name.err"; }
}

run_dialog return Return 'FolderItem("@FOLDER@")'
run_dialog escape Escape nil

[ $failures = 0 ] && echo "all passed"
exit $((failures > 0))
