#!/usr/bin/env bash
# guide_examples_test.sh "HOSTSIM [prefix words]" TEXTSEARCH_PLUGIN GUIDE.md...
# Runs every ```basic example of each guide against the plugin: the examples
# become a case file whose line numbers are the guide's, so that a failure
# names the guide's line.
set -uo pipefail
read -r -a hostsim <<<"$1"
plugin=$2; shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for guide in "$@"; do
  cases=$work/$(basename "$guide").cases
  /usr/bin/python3 "$here/guide_examples.py" cases "$guide" "$cases" || { status=1; continue; }
  out=$("${hostsim[@]}" --sjis --check "$cases" "$plugin" 2>&1)
  result=$?
  # The case file's lines are the guide's.
  printf '%s: %s\n' "$(basename "$guide")" "${out//$cases/$guide}"
  [ $result = 0 ] || status=1
done
exit $status
