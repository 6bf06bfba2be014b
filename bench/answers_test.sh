#!/usr/bin/env bash
# Every search of the suite answers the needle's position: the plugin's
# methods, the straightforward ones and the peers, on a small corpus whose
# needles meet the tricky cases (a letter that is also the second byte of
# double-byte characters, needles in either case, half-width katakana), after
# the suite has removed their other occurrences. The suite itself fails on a
# wrong answer; here it runs each benchmark for a moment only.
#   answers_test.sh BENCH_BINARY
set -euo pipefail
bench=$1
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT

english='Permission is hereby granted, free of charge, to any person obtaining a copy of this software.
THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED; Licence and LICENSE.'
japanese='アイソ表示漢字のテスト: Abcd abCD ｱｲｳ ソース (ア) 十 ー ABCD
この構造体の要素は getaddrinfo(3) の引数に対応している。 カタカナ「ァィゥ」'
for _ in $(seq 64); do printf '%s\n' "$english"; done >"$corpus/en.txt"
for _ in $(seq 64); do printf '%s\n' "$japanese"; done | iconv -f UTF-8 -t CP932 >"$corpus/ja.sjis"

needle() {  # corpus group label text
  local bytes
  if [ "$1" = ja ]; then bytes=$(printf '%s' "$4" | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n')
  else bytes=$(printf '%s' "$4" | od -An -tx1 | tr -d ' \n'); fi
  printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$bytes"
}
{
  needle en series 1 e
  needle en series 4 'the '
  needle en series 16 'Permission is he'
  needle en series 32 'THE SOFTWARE IS PROVIDED "AS IS"'
  needle ja series 1 A
  needle ja series 4 'の構'
  needle ja series 16 'Abcd abCD ｱｲｳ ソ'
  needle ja kana 4 'アイ'
  needle ja kanji 4 '漢字'
  needle ja ascii 4 'abcd'
} >"$corpus/needles.tsv"

"$bench" --corpus="$corpus" --worst_mib=1 --benchmark_min_time=0.000001 >/dev/null
