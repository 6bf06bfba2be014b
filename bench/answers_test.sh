#!/usr/bin/env bash
# Every search of the suite answers the needle's position: the plugin's
# methods, the straightforward ones and the peers, on a small corpus whose
# needles meet the tricky cases (a letter that is also the second byte of
# double-byte characters, needles in either case, half-width katakana, a line
# end inside or at the end of a needle, a needle holding every letter,
# periodic needles), after the suite has removed their other occurrences;
# one-byte needles that stay the second byte of double-byte characters; the
# same needles in a small cached text; and on the adversarial families, the
# worst cases with their random texts, the dense texts and the loops over
# every match. The suite itself fails on a wrong answer; here it runs each
# benchmark for a moment only.
#   answers_test.sh BENCH_BINARY [RUNNER...]
# RUNNER (e.g. tests/wine_run.sh PREFIX) runs the binary; with one, a binary
# that is not there skips the test (exit 77).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=$1
shift
if [ $# -gt 0 ] && [ ! -f "$bench" ]; then
  echo "answers_test: $bench is not built (scripts/bench.sh builds it); skipped"
  exit 77
fi
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT

english='Permission is hereby granted, free of charge, to any person obtaining a copy of this software.
THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED; Licence and LICENSE.
The quick brown fox jumps over the lazy dog, and Jackdaws love my big sphinx of quartz.'
japanese='アイソ表示漢字のテスト: Abcd abCD ｱｲｳ ソース (ア) 十 ー ABCD
この構造体の要素は getaddrinfo(3) の引数に対応している。 カタカナ「ァィゥ」 ファイルのファイル'
for _ in $(seq 64); do printf '%s\n' "$english"; done >"$corpus/en.txt"
for _ in $(seq 64); do printf '%s\n' "$japanese"; done | iconv -f UTF-8 -t CP932 >"$corpus/ja.sjis"
python3 "$here/make_corpus.py" "$corpus" --only pairs

needle() {  # corpus label text
  local bytes
  if [ "$1" = ja ]; then bytes=$(printf '%b' "$3" | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n')
  else bytes=$(printf '%b' "$3" | od -An -tx1 | tr -d ' \n'); fi
  printf '%s\trandom\t%s\t%s\n' "$1" "$2" "$bytes"
}
{
  needle en 1.0 e
  needle en 1.1 '\n'
  needle en 4.0 'the '
  needle en 4.1 'ay\nT'
  needle en 16.0 'Permission is he'
  needle en 32.0 'THE SOFTWARE IS PROVIDED "AS IS"'
  needle en 64.0 'he quick brown fox jumps over the lazy dog, and Jackdaws love my'
  needle ja 1.0 A
  needle ja 1.1 'ｱ'
  needle ja 2.0 '十'
  needle ja 4.0 'の構'
  needle ja 4.1 'アイ'
  needle ja 4.2 'abcd'
  needle ja 8.0 '」\nアイソ'
  needle ja 16.0 'Abcd abCD ｱｲｳ ソ'
  printf 'en\tperiodic\t6.1\t%s\n' 616161616161   # aaaaaa
  printf 'ja\tperiodic\t8.1\t%s\n' 8341834183418341
  index=100
  for byte in 41 61 40 5b; do printf 'ja\tsecond_byte\t1.%s\t%s\n' $((index++)) $byte; done  # A a @ [
} >"$corpus/needles.tsv"

"$@" "$bench" --corpus="$corpus" --adversarial_kib=64 --dense_mib=1 --cache_kib=4 --loop_mib=1 --benchmark_min_time=0.000001 --benchmark_format=json >"$corpus/out.json"
python3 -c "import json, sys; n = len(json.load(open(sys.argv[1]))['benchmarks']); print(f'answers_test: {n} benchmarks answered right')" "$corpus/out.json"
