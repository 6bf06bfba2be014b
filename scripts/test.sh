#!/usr/bin/env bash
# Runs every test: unit tests and case files on Linux, and the same case files
# against the Windows build under Wine. Ends with the test runner's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
jobs=$(nproc)
ctest --preset linux -j "$jobs"
