#!/usr/bin/env sh
# tests/ and bench/ share only what testing/ and cmake/ hold: neither
# includes the other's sources, nor names the other's folder in its build.
#   apart_test.sh SOURCE_DIR
cd "$1" || exit 2
found=$(grep -rlE '#include "bench/' tests fuzz testing
        grep -l 'SOURCE_DIR}/tests' bench/CMakeLists.txt
        grep -rl 'SOURCE_DIR}/bench' tests --include=CMakeLists.txt)
[ -z "$found" ] && exit 0
echo "apart_test: these reach across tests/ and bench/:" $found
exit 1
