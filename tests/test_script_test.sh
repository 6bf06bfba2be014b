#!/usr/bin/env bash
# test_script_test.sh: scripts/test.sh in a copy of the scripts folder whose
# build and fuzz scripts, and the cmake, ctest and nproc it finds, only
# record how they were called. JOBS sets the test runner's -j and every
# build's parallel level; without it they are the machine's cores; a JOBS
# that is no number of jobs stops it at once, with a message and status 2.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED $*"; failures=$((failures + 1)); }

mkdir -p "$work/tree/scripts" "$work/bin"
cp "$root/scripts/test.sh" "$work/tree/scripts/"
for name in scripts/build.sh scripts/fuzz.sh bin/cmake bin/ctest; do
  printf '#!/bin/sh\necho "%s $* (parallel level ${CMAKE_BUILD_PARALLEL_LEVEL:-unset})" >>"%s/calls"\n' \
    "${name##*/}" "$work" >"$work/${name#scripts/}"
done
mv "$work/build.sh" "$work/fuzz.sh" "$work/tree/scripts/"
printf '#!/bin/sh\necho 3\n' >"$work/bin/nproc"
chmod +x "$work/tree/scripts/"*.sh "$work/bin/"*

# run JOBS...: scripts/test.sh with JOBS set to that, or unset with none; its
# status in $status, its calls in $calls.
run() {
  rm -f "$work/calls"
  if [ $# = 0 ]; then env -u JOBS PATH="$work/bin:$PATH" "$work/tree/scripts/test.sh" >"$work/out" 2>&1
  else JOBS=$1 PATH="$work/bin:$PATH" "$work/tree/scripts/test.sh" >"$work/out" 2>&1; fi
  status=$?
  calls=$(cat "$work/calls" 2>/dev/null)
}
calls_with() {  # JOBS
  echo "build.sh  (parallel level $1)
cmake --preset linux-asan (parallel level $1)
cmake --build --preset linux-asan (parallel level $1)
ctest --preset linux-asan -j $1 (parallel level $1)
fuzz.sh  (parallel level $1)
ctest --preset linux -j $1 (parallel level $1)"
}
for jobs in 2 12; do
  run "$jobs"
  [ "$status" = 0 ] && [ "$calls" = "$(calls_with "$jobs")" ] || fail "JOBS=$jobs: status $status, calls:
$calls"
done
run
[ "$status" = 0 ] && [ "$calls" = "$(calls_with 3)" ] || fail "without JOBS: status $status, calls:
$calls"
for jobs in 0 -1 abc 2x ' 2'; do
  run "$jobs"
  [ "$status" = 2 ] && [ -z "$calls" ] && grep -q "^test: JOBS must be a number of jobs, 1 or more, not '$jobs'$" "$work/out" ||
    fail "JOBS='$jobs': status $status, printed [$(cat "$work/out")], calls [$calls]"
done
[ $failures = 0 ] && echo "scripts/test.sh runs as many jobs as JOBS says"
[ $failures = 0 ]
