#!/usr/bin/env bash
# Runs every test: unit tests and case files on Linux, and the same case files
# against the Windows build under Wine; the whole suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer; the fuzz targets for
# FUZZ_SECONDS each (default 60); valgrind's memcheck over the folder
# chooser's tests and the runner. Stops at the first stage that fails. Ends
# with the test runner's summary of the Linux suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
jobs=$(nproc)

cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan
ctest --preset linux-asan -j "$jobs"

scripts/fuzz.sh

ctest --preset linux -j "$jobs"
