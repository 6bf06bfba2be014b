#!/usr/bin/env bash
# fuzz.sh [TARGET...]: builds the libFuzzer targets (preset linux-fuzz) and
# runs each for FUZZ_SECONDS seconds (default 60), all at once, from its seed
# corpus in fuzz/corpus/TARGET and what earlier runs here added to it. Fails
# on any finding: a crash, a sanitizer report, a leak, a hang, or a difference
# from a target's model. Targets: byte_search char_search call_parser (all by
# default).
#
# A long run: FUZZ_SECONDS=3600 scripts/fuzz.sh
# Findings go to build/linux-fuzz/findings/TARGET/; replay one with
#   build/linux-fuzz/fuzz_TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "fuzz: FUZZ_SECONDS must be a whole number of seconds above 0, got '$seconds'" >&2
  exit 2
fi
all=(byte_search char_search call_parser)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for target in "${targets[@]}"; do
  [ -d "fuzz/corpus/$target" ] || { echo "fuzz: unknown target '$target' (targets: ${all[*]})" >&2; exit 2; }
done

cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz
out=build/linux-fuzz
# Any report ends the run; libFuzzer then writes the input that caused it.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"

run() {  # run TARGET: one bounded libFuzzer run; its log and status in $out/runs/
  local target=$1 status=0
  mkdir -p "$out/corpus/$target" "$out/findings/$target"
  # The first folder takes what the run finds new; the seeds stay as they are.
  "$out/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$target/" "$out/corpus/$target" "fuzz/corpus/$target" \
    >"$out/runs/$target.log" 2>&1 || status=$?
  echo "$status" >"$out/runs/$target.status"
}

rm -rf "$out/runs"
mkdir -p "$out/runs"
for target in "${targets[@]}"; do
  echo "fuzz: $target for ${seconds}s"
  run "$target" &
done
wait

passed=0 failed=0
for target in "${targets[@]}"; do
  log=$out/runs/$target.log
  status=$(cat "$out/runs/$target.status")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" = 0 ] && [ -n "$execs" ]; then
    echo "fuzz: $target: ${execs} runs in ${seconds}s, corpus $(ls "$out/corpus/$target" | wc -l) inputs, no finding"
    passed=$((passed + 1))
  else
    echo "fuzz: $target: FINDING (status $status); the end of $log:"
    tail -n 40 "$log" | sed 's/^/    /'
    ls "$out/findings/$target"/* 2>/dev/null | sed 's/^/    input: /'
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" = 0 ]
