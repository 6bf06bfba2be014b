#!/usr/bin/env bash
# Runs every test: unit tests and case files on Linux, and the same case files
# against the Windows build under Wine; the whole suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer; the fuzz targets for
# FUZZ_SECONDS each (default 60); valgrind's memcheck over the folder
# chooser's tests and the runner. Stops at the first stage that fails. Ends
# with the test runner's summary of the Linux suite.
# JOBS caps the jobs that the builds and the test runner run at once
# (default: the machine's cores), for a machine shared with others.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "test: JOBS must be a number of jobs, 1 or more, not '$jobs'" >&2; exit 2; }
# Every cmake --build below, in the scripts and in the tests, takes it from here.
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
scripts/build.sh

cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan
ctest --preset linux-asan -j "$jobs"

scripts/fuzz.sh

ctest --preset linux -j "$jobs"
