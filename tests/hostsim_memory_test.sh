#!/usr/bin/env bash
# hostsim_memory_test.sh HOSTSIM TEXTSEARCH_PLUGIN
# A long run stays flat: 100,000 character searches from standard input run
# within 24 MB of address space, which a runner that kept a record of every
# host call (about 225 bytes a search) would outgrow.
set -uo pipefail
hostsim=$1 plugin=$2
calls=100000
ulimit -v 24576
output=$(mktemp)
trap 'rm -f "$output"' EXIT
yes 'xsr_InStr("abcabcABC", "ABC")' | head -n $calls | "$hostsim" "$plugin" - >"$output"
status=${PIPESTATUS[2]}
answers=$(sort "$output" | uniq -c)
if [ "$status" != 0 ] || [ "$(echo $answers)" != "$calls 1" ]; then
  echo "FAILED: status $status, answers: $answers"
  exit 1
fi
echo "$calls searches within 24 MB"
