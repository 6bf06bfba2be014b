#!/usr/bin/env bash
# registration_test.sh "HOSTSIM [prefix words]" FOLDERPICKER_PLUGIN
# Loading the plugin registers one method with the exact declaration, after
# interface version 5. The runner's host lists any record it cannot take,
# one with a nonzero second word among them.
set -uo pipefail
read -r -a hostsim <<<"$1"
plugin=$2
expected="interface version 5
SelectFolder as FolderItem"
listing=$("${hostsim[@]}" "$plugin" 2>&1); status=$?
[ "$status" = 0 ] && [ "$listing" = "$expected" ] && { echo "$listing"; exit 0; }
echo "FAILED: status $status, listing:"; echo "$listing"; echo "expected:"; echo "$expected"
exit 1
