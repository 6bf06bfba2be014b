#!/usr/bin/env sh
# The speed figures in both guides are those of the last benchmark report
# (docs/benchmarks.json, which scripts/bench.sh writes with them). Skipped
# (77) while no report has written it.
#   guides_figures_test.sh SOURCE_DIR
cd "$1" || exit 2
if [ ! -f docs/benchmarks.json ]; then
  echo "guides_figures_test: no docs/benchmarks.json yet (scripts/bench.sh writes it); skipped"
  exit 77
fi
exec python3 bench/report.py --check-guides docs/benchmarks.json docs/guide.md docs/guide.ja.md
