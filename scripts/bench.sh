#!/usr/bin/env bash
# Runs the benchmark suite of textsearch and writes its report.
#
#   scripts/bench.sh                 full run: docs/benchmarks.md, docs/benchmarks.png
#   BENCH_QUICK=1 scripts/bench.sh   quick try: build/bench/benchmarks.md, .png
#
# Builds the linux preset (32-bit, Release), makes the corpora from Debian's
# packages (kept in build/bench/ and made again only when the script, the
# size or the installed packages change), runs build/linux/textsearch_bench
# with its raw results in build/bench/results.json, then writes the Markdown
# table and the plot. Settings (full run / quick):
#   BENCH_CORPUS_MIB   corpus size in MiB            64 / 4
#   BENCH_ROUNDS       rounds, median reported        7 / 3
#   BENCH_MIN_TIME     seconds a benchmark a round    0.05 / 0.01
#   BENCH_SMALL_MIN_TIME  the same, 64-byte Sources   0.1 / 0.01
#   BENCH_WORST_MIB    text of the worst case, MiB    4 / 1
#   BENCH_FILTER       benchmark name regex           all
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${BENCH_QUICK:-0}" = 1 ]; then
  mib=${BENCH_CORPUS_MIB:-4} rounds=${BENCH_ROUNDS:-3} min_time=${BENCH_MIN_TIME:-0.01}
  small_min_time=${BENCH_SMALL_MIN_TIME:-0.01}
  worst_mib=${BENCH_WORST_MIB:-1} report=build/bench/benchmarks
else
  mib=${BENCH_CORPUS_MIB:-64} rounds=${BENCH_ROUNDS:-7} min_time=${BENCH_MIN_TIME:-0.05}
  small_min_time=${BENCH_SMALL_MIN_TIME:-0.1}
  worst_mib=${BENCH_WORST_MIB:-4} report=docs/benchmarks
fi

scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target textsearch textsearch_bench

corpus=build/bench/corpus-${mib}mib
key="$(cat bench/make_corpus.py; echo "$mib"; dpkg-query -W -f '${Package} ${Version}\n')"
key=$(printf '%s' "$key" | sha256sum | cut -d' ' -f1)
if [ "$(cat "$corpus/key" 2>/dev/null)" != "$key" ]; then
  echo "bench: making the corpora in $corpus" >&2
  rm -rf "$corpus"
  python3 bench/make_corpus.py "$corpus" --mib "$mib"
  echo "$key" >"$corpus/key"
fi

mkdir -p build/bench "$(dirname "$report")"
source_state="commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
[ -n "$(git status --porcelain -- textsearch host 2>/dev/null)" ] && source_state+=", with uncommitted changes in textsearch/ or host/"
start=$(date +%s)
build/linux/textsearch_bench --corpus="$corpus" --worst_mib="$worst_mib" \
  --benchmark_filter="${BENCH_FILTER:-.}" \
  --rounds="$rounds" --small_min_time="$small_min_time" --benchmark_min_time="$min_time" \
  --benchmark_out=build/bench/results.json --benchmark_out_format=json
seconds=$(( $(date +%s) - start ))

python3 bench/report.py build/bench/results.json "$report.md" "$report.png" \
  --setting "corpora: $mib MiB each (bench/make_corpus.py); worst case: $worst_mib MiB of 'a'" \
  --setting "plugin built from $source_state" \
  --setting "$rounds rounds, each benchmark at least $min_time s a round ($small_min_time s for 64-byte Sources), median over the rounds reported; the suite ran for $seconds s"
echo "bench: wrote $report.md and $report.png" >&2
