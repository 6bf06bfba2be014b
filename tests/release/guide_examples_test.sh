#!/usr/bin/env bash
# guide_examples_test.sh "HOSTSIM [prefix words]" TEXTSEARCH_PLUGIN FOLDERPICKER_PLUGIN GUIDE.md...
# Runs every ```basic example of each guide against textsearch: the examples
# become a case file whose line numbers are the guide's, so that a failure
# names the guide's line. Every declaration the guides show must be one that
# a plugin registers, and every guide after the first shows the same code and
# results as the first.
set -uo pipefail
read -r -a hostsim <<<"$1"
textsearch=$2 folderpicker=$3; shift 3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for plugin in "$textsearch" "$folderpicker"; do
  "${hostsim[@]}" "$plugin" >"$work/$(basename "$plugin").registers" || { echo "cannot list $plugin"; exit 1; }
done
for guide in "$@"; do
  /usr/bin/python3 "$here/guide_examples.py" declarations "$guide" "$work"/*.registers || status=1
  cases=$work/$(basename "$guide").cases
  /usr/bin/python3 "$here/guide_examples.py" cases "$guide" "$cases" || { status=1; continue; }
  out=$("${hostsim[@]}" --sjis --check "$cases" "$textsearch" 2>&1)
  result=$?
  # The case file's lines are the guide's.
  printf '%s: %s\n' "$(basename "$guide")" "${out//$cases/$guide}"
  [ $result = 0 ] || status=1
done
if [ $# -gt 1 ]; then
  /usr/bin/python3 "$here/guide_examples.py" same "$@" || status=1
fi
exit $status
