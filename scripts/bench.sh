#!/usr/bin/env bash
# Runs the benchmark suite of textsearch, on Linux and under Wine, and writes
# its report.
#
#   scripts/bench.sh                 full run: docs/benchmarks.{md,png,json} and the
#                                    speed figures of docs/guide.md and docs/guide.ja.md
#   BENCH_QUICK=1 scripts/bench.sh   quick try: build/bench/benchmarks.{md,png,json}, and
#                                    the guides' figures in copies, build/bench/guide*.md
#
# Builds the linux and windows presets (32-bit, Release; the Windows suite's
# Google Benchmark from Debian's source package, unpacked into build/deps/),
# makes the corpora from Debian's packages (kept in build/bench/ and made
# again only when the script, the settings or the installed packages change),
# then runs build/linux/textsearch_bench (measuring textsearch.so) and
# build/windows/textsearch_bench.exe under Wine (measuring textsearch.dll)
# over the same corpora. The two take turns: the suite is cut into parts (the
# needles of one corpus and length, the cached texts, an adversarial family, a
# worst case, the dense texts, the loops over matches, the small Sources) and
# each part runs on both, one right after the other, which goes first
# alternating, so that a burst of load on the shared machine tends to fall on
# both. Then some parts again with textsearch_sse2, the same code held to
# SSE2, on both. One process at a time, one thread. Raw results:
# build/bench/results/{linux,wine,linux_sse2,wine_sse2}/*.json. Then the
# Markdown report, the plot, and the figures the guides quote.
#
# Settings (full run / quick):
#   BENCH_CORPUS_MIB       corpus size in MiB                          64 / 4
#   BENCH_NEEDLES          needles of each length, cut at random       10 / 3
#   BENCH_ROUNDS           rounds, median reported                      5 / 3
#   BENCH_MIN_TIME         seconds a benchmark a round               0.02 / 0.005
#   BENCH_SMALL_MIN_TIME   the same, 64-byte Sources                 0.02 / 0.005
#   BENCH_SMALL_NEEDLES    needles of each length on 64-byte Sources    2 / 1
#   BENCH_ADVERSARIAL_KIB  text of the adversarial families, KiB     2048 / 256
#   BENCH_DENSE_MIB        dense texts, MiB                              64 / 4
#   BENCH_CACHE_KIB        text that stays in cache, KiB                256 / 256
#   BENCH_LOOP_MIB         text of the loops over matches, MiB            8 / 1
#   BENCH_SSE2             0: no parts with textsearch_sse2               1
#   BENCH_PARTS            regex: only the parts whose PLUGIN:FILTER     all
#                          matches ('worst/', '^textsearch_sse2:')
#   BENCH_WINE             0: the Linux suite only                        1
#   BENCH_JOBS             parallel jobs of the builds                    4
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${BENCH_QUICK:-0}" = 1 ]; then
  mib=${BENCH_CORPUS_MIB:-4} needles=${BENCH_NEEDLES:-3} rounds=${BENCH_ROUNDS:-3} min_time=${BENCH_MIN_TIME:-0.005}
  small_min_time=${BENCH_SMALL_MIN_TIME:-0.005} small_needles=${BENCH_SMALL_NEEDLES:-1}
  adversarial_kib=${BENCH_ADVERSARIAL_KIB:-256} dense_mib=${BENCH_DENSE_MIB:-4} loop_mib=${BENCH_LOOP_MIB:-1}
  report=build/bench/benchmarks guides=build/bench
else
  mib=${BENCH_CORPUS_MIB:-64} needles=${BENCH_NEEDLES:-10} rounds=${BENCH_ROUNDS:-5} min_time=${BENCH_MIN_TIME:-0.02}
  small_min_time=${BENCH_SMALL_MIN_TIME:-0.02} small_needles=${BENCH_SMALL_NEEDLES:-2}
  adversarial_kib=${BENCH_ADVERSARIAL_KIB:-2048} dense_mib=${BENCH_DENSE_MIB:-64} loop_mib=${BENCH_LOOP_MIB:-8}
  report=docs/benchmarks guides=docs
fi
wine_suite=${BENCH_WINE:-1} jobs=${BENCH_JOBS:-4} cache_kib=${BENCH_CACHE_KIB:-256} sse2=${BENCH_SSE2:-1}

# Debian's source package of Google Benchmark, the version of the installed
# libbenchmark-dev:i386, unpacked into build/deps/benchmark for the Windows
# suite. apt reads a private copy of the machine's own archive entries, turned
# into source entries, so that the system's apt setup stays as it is.
unpack_benchmark_source() {
  local dir=build/deps/benchmark work=$PWD/build/deps/apt version
  version=$(dpkg-query -W -f '${Version}' libbenchmark-dev:i386)
  [ "$(cat "$dir/debian-version" 2>/dev/null)" = "$version" ] && return 0
  rm -rf "$dir" "$work" && mkdir -p "$work/parts" "$work/lists/partial" "$work/download"
  [ -f /etc/apt/sources.list ] && sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$work/sources.list"
  touch "$work/sources.list"
  for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    case $file in
      *.sources) sed 's/^Types: *deb$/Types: deb-src/' "$file" >"$work/parts/$(basename "$file")" ;;
      *.list) sed -n 's/^deb /deb-src /p' "$file" >"$work/parts/$(basename "$file")" ;;
    esac
  done
  local apt=(apt-get -q -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts="$work/parts"
             -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root)
  echo "bench: fetching Debian's source of Google Benchmark $version for the Windows suite" >&2
  "${apt[@]}" update >"$work/apt.log" 2>&1 &&
    (cd "$work/download" && "${apt[@]}" source --download-only "benchmark=$version") >>"$work/apt.log" 2>&1 &&
    dpkg-source -x "$work"/download/benchmark_*.dsc "$dir" >>"$work/apt.log" 2>&1 || {
      tail -n 20 "$work/apt.log" >&2
      echo "bench: could not get Debian's source of Google Benchmark (log: $work/apt.log)" >&2
      return 1
    }
  echo "$version" >"$dir/debian-version"
}

# The guides must have their block of speed figures before a run of minutes.
python3 bench/report.py --have-blocks docs/guide.md docs/guide.ja.md
scripts/setup.sh
[ "$wine_suite" = 1 ] && unpack_benchmark_source
cmake --preset linux >/dev/null
cmake --build --preset linux --target textsearch textsearch_sse2 textsearch_bench -j "$jobs"
if [ "$wine_suite" = 1 ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target textsearch textsearch_sse2 textsearch_bench -j "$jobs"
  test -f build/windows/textsearch_bench.exe || { echo "bench: the Windows suite was not built" >&2; exit 1; }
fi

corpus=build/bench/corpus-${mib}mib-${needles}
key="$(cat bench/make_corpus.py; echo "$mib $needles"; dpkg-query -W -f '${Package} ${Version}\n')"
key=$(printf '%s' "$key" | sha256sum | cut -d' ' -f1)
if [ "$(cat "$corpus/key" 2>/dev/null)" != "$key" ]; then
  echo "bench: making the corpora in $corpus" >&2
  rm -rf "$corpus"
  python3 bench/make_corpus.py "$corpus" --mib "$mib" --needles "$needles"
  echo "$key" >"$corpus/key"
fi

# Wine in a private prefix, quiet, with one wineserver kept for the whole run.
export WINEPREFIX=$PWD/build/bench/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
if [ "$wine_suite" = 1 ]; then
  mkdir -p "$WINEPREFIX"
  wineserver -p600 </dev/null >/dev/null 2>&1 || true
  trap 'wineserver -k 2>/dev/null || true' EXIT  # this prefix's server and the services it started
  [ -d "$WINEPREFIX/drive_c/windows/system32" ] || wineboot -i </dev/null >/dev/null 2>&1 || true
fi

# Each part: PLUGIN:FILTER, the plugin textsearch or textsearch_sse2.
parts=()
for c in en ja; do
  for m in 1 2 3 4 6 8 12 16 24 32 64 128 256; do parts+=("textsearch:^text/$c/$m\\."); done
done
parts+=("textsearch:^cache/")
for family in a_first a_last ab_first ab_last sjis_last sjis_mid; do parts+=("textsearch:^adv/$family/"); done
for family in chain4096 chain8192 chain300 chain_chars handon dense_8140 dense_verified unit100_8192 letters16_1024 \
              letters16_8192 copies8; do
  parts+=("textsearch:^worst/$family/")
done
parts+=("textsearch:^dense/" "textsearch:^loop/" "textsearch:^small/")
# The SSE2 code on some needle lengths of both corpora, the dense texts and
# the worst cases: enough to compare the two levels, not the whole suite.
if [ "$sse2" = 1 ]; then
  for c in en ja; do parts+=("textsearch_sse2:^text/$c/(1|2|4|16|64|256)\\."); done
  parts+=("textsearch_sse2:^dense/" "textsearch_sse2:^worst/")
fi

results=build/bench/results
rm -rf "$results" && mkdir -p "$results"/{linux,wine,linux_sse2,wine_sse2} "$(dirname "$report")"
arguments=(--corpus="$corpus" --adversarial_kib="$adversarial_kib" --dense_mib="$dense_mib" --cache_kib="$cache_kib"
           --loop_mib="$loop_mib" --rounds="$rounds" --small_min_time="$small_min_time" --small_needles="$small_needles"
           --benchmark_min_time="$min_time" --benchmark_format=console --benchmark_out_format=json)
run_part() {  # platform plugin part-number filter
  local results_of=$1
  [ "$2" = textsearch_sse2 ] && results_of+=_sse2
  local out="$results/$results_of/$(printf '%02d' "$3").json"
  if [ "$1" = linux ]; then
    build/linux/textsearch_bench "${arguments[@]}" --plugin="build/linux/$2.so" --benchmark_filter="$4" \
      --benchmark_out="$out"
  else
    wine build/windows/textsearch_bench.exe "${arguments[@]}" --plugin="build/windows/$2.dll" \
      --benchmark_filter="$4" --benchmark_out="$out" | tr -d '\r'
  fi
}
start=$(date +%s)
for i in "${!parts[@]}"; do
  plugin=${parts[$i]%%:*} filter=${parts[$i]#*:}
  [[ ${parts[$i]} =~ ${BENCH_PARTS:-.} ]] || continue
  echo "bench: part $((i + 1)) of ${#parts[@]}: $plugin $filter" >&2
  order=(linux wine)
  (( i % 2 )) && order=(wine linux)
  for platform in "${order[@]}"; do
    [ "$platform" = wine ] && [ "$wine_suite" != 1 ] && continue
    run_part "$platform" "$plugin" "$i" "$filter" >>"$results/$platform.log"
  done
done
seconds=$(( $(date +%s) - start ))

source_state="commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
[ -n "$(git status --porcelain -- textsearch host 2>/dev/null)" ] && source_state+=", with uncommitted changes in textsearch/ or host/"
[ "$guides" = docs ] || cp docs/guide.md docs/guide.ja.md "$guides/"
python3 bench/report.py "$results" "$report.md" "$report.png" --needles "$corpus/needles.tsv" \
  --guides "$guides/guide.md" "$guides/guide.ja.md" --cache-kib "$cache_kib" \
  --setting "corpora: $mib MiB each (bench/make_corpus.py), $needles needles of each length cut at random; adversarial families: $adversarial_kib KiB of text; dense texts: $dense_mib MiB; cached texts: the first $cache_kib KiB of each corpus; loops over matches: the first $loop_mib MiB of the Japanese corpus" \
  --setting "plugin built from $source_state; the same sources built as textsearch.so (Linux) and textsearch.dll (Windows, run under $(wine --version 2>/dev/null || echo Wine))" \
  --setting "$rounds rounds, each benchmark at least $min_time s a round ($small_min_time s for 64-byte Sources; $small_needles needles of each length there), median over the rounds reported; wall-clock time, one thread, one process at a time; the suites ran for $seconds s"
echo "bench: wrote $report.md, $report.png, $report.json and the speed figures of $guides/guide.md and $guides/guide.ja.md" >&2
