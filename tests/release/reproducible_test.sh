#!/usr/bin/env bash
# reproducible_test.sh: two releases of the committed tree (HEAD), made one
# after the other in two fresh clones at different depths, with different
# umasks and time zones, give byte-identical zips; the binaries name neither
# folder. Uncommitted changes are not part of it.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$root" rev-parse HEAD) || exit 1
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  echo "note: the tree has uncommitted changes; this compares two releases of commit ${commit:0:10}"
first=$work/a/src second=$work/elsewhere/deeper/hostplugins-checkout
release() {  # release CLONE UMASK TZ
  git clone -q --no-local "$root" "$1" && git -C "$1" checkout -q "$commit" || return 1
  (umask "$2" && cd "$1" && TZ=$3 scripts/release.sh --out "$1/dist" >"$1/release.log" 2>&1) ||
    { tail -n 30 "$1/release.log"; return 1; }
}
echo "release in $first"
release "$first" 022 UTC || exit 1
sleep 2  # another second on every clock
echo "release in $second"
release "$second" 077 Asia/Tokyo || exit 1

status=0
zips=$(cd "$first/dist" && ls ./*.zip)
for zip in $zips; do
  if cmp "$first/dist/$zip" "$second/dist/$zip"; then
    echo "identical: $zip ($(cut -c1-16 <"$first/dist/$zip.sha256")...)"
  else
    status=1
    (cd "$work" && mkdir x y && cd x && unzip -q "$first/dist/$zip" && cd ../y && unzip -q "$second/dist/$zip")
    diff -r "$work/x" "$work/y"
  fi
  cmp -s "$first/dist/$zip.sha256" "$second/dist/$zip.sha256" || { echo "the .sha256 files differ"; status=1; }
done
[ -n "$zips" ] || { echo "no zip written"; status=1; }
for clone in "$first" "$second"; do
  for binary in "$clone"/build/windows/{textsearch.dll,folderpicker.dll,hostsim.exe}; do
    ! grep -aq "$clone" "$binary" || { echo "$binary names its build folder"; status=1; }
  done
done
[ $status = 0 ] && echo "reproducible: the two zips are the same bytes"
exit $status
