#!/usr/bin/env bash
# Builds both targets: build/linux (plugins as .so, tests, runner) and
# build/windows (the DLLs and hostsim.exe).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
for preset in linux windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
