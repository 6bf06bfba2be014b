#!/usr/bin/env bash
# fuzz.sh [TARGET...]: builds the libFuzzer targets (preset linux-fuzz) and
# runs each for FUZZ_SECONDS seconds (default 60), all at once, from its seed
# corpus in fuzz/corpus/ and what earlier runs here added to it. Fails on any
# finding: a crash, a sanitizer report, a leak, a hang, or a difference from a
# target's model.
#
# fuzz.sh --campaign [--workers N] [--minutes M] [TARGET...]: one campaign.
# N worker processes (default: the machine's cores) share the targets: one
# for call_parser, the rest split among the search targets by their time an
# input (byte_search two workers to char_search's one); each target runs
# for M minutes (default 25, at most 30) from fresh: the seeds of fuzz/corpus/
# and those fuzz/make_seeds.py writes (hostile and dense texts up to 8 MiB),
# with inputs up to 256 KiB reached from the start. Half of a search
# target's workers (rounded down, at least one) run the linux-fuzz build
# (AddressSanitizer and UBSan), the others the linux-fuzz-fast build (UBSan;
# a read past a string's end meets its guard page), all on one corpus. Then
# every target's final corpus runs once under the linux-fuzz-coverage build,
# and the report goes to docs/fuzzing-report.md: executions, time, corpus,
# findings, and the coverage of textsearch's code. Fails on any finding.
#
# Targets: byte_search char_search call_parser; all by default. The search
# targets' inputs run at SSE2 or at the processor's SIMD level, as their
# first byte says.
# Findings go to build/linux-fuzz/findings/TARGET/ (a campaign's to
# build/linux-fuzz/campaign/findings/TARGET/); replay one with
#   build/linux-fuzz/fuzz_TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "fuzz: $*" >&2; exit 2; }

campaign=no workers=$(nproc) minutes=25
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --campaign) campaign=yes ;;
    --workers) [ $# -ge 2 ] || fail "--workers needs a number"; workers=$2; shift ;;
    --minutes) [ $# -ge 2 ] || fail "--minutes needs a number"; minutes=$2; shift ;;
    -*) fail "unknown option '$1' (options: --campaign, --workers N, --minutes M)" ;;
    *) targets+=("$1") ;;
  esac
  shift
done
all=(byte_search char_search call_parser)
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for target in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $target "* ]] || fail "unknown target '$target' (targets: ${all[*]})"
done

out=build/linux-fuzz
# Any report ends the run; libFuzzer then writes the input that caused it.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"

# The end of a run: FINDING and the end of the log that tells of it for each
# target whose status is not 0; the exit status says whether any was.
summarize() {  # summarize LOGDIR FINDINGSDIR TARGET...
  local logs=$1 findings=$2 passed=0 failed=0 target status log
  shift 2
  for target in "$@"; do
    status=$(cat "$logs/$target.status")
    if [ "$status" = 0 ]; then
      passed=$((passed + 1))
    else
      # A campaign's workers each write a log of their own.
      log=$(grep -l -E 'Test unit written|ERROR: libFuzzer' "$logs/$target"/*/fuzz-*.log 2>/dev/null | head -n 1)
      echo "fuzz: $target: FINDING (status $status); the end of its log:"
      tail -n 40 "${log:-$logs/$target.log}" | sed 's/^/    /'
      ls "$findings/$target"/* 2>/dev/null | sed 's/^/    input: /'
      failed=$((failed + 1))
    fi
  done
  echo "fuzz: $passed passed, $failed failed"
  [ "$failed" = 0 ]
}

# The generated seeds spell the calls they mean to: each seed's calls, as the
# target describes them under FUZZ_TRACE, are those make_seeds.py wrote down.
# Running them also shows that none of them is a finding.
check_seeds() {  # check_seeds SEEDDIR
  local seeds=$1 target
  for target in byte_search char_search; do
    # -detect_leaks=0: no second run of an input that allocated more than it freed.
    FUZZ_TRACE=1 "$out/fuzz_$target" -detect_leaks=0 "$seeds/$target"/* 2>&1 |
      awk '/^Running: / { name = $2; sub(".*/", "", name) } /^fuzz: call: / { sub("^fuzz: call: ", ""); print name ": " $0 }' \
      >"$seeds/$target.seen" || fail "$target: a seed failed; run build/linux-fuzz/fuzz_$target $seeds/$target/*"
    diff -u "$seeds/$target.calls" "$seeds/$target.seen" >"$seeds/$target.diff" ||
      fail "$target: the seeds do not spell the calls fuzz/make_seeds.py meant (see $seeds/$target.diff)"
  done
  echo "fuzz: the generated seeds spell the calls they mean to"
}

if [ $campaign = no ]; then
  seconds=${FUZZ_SECONDS:-60}
  if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    fail "FUZZ_SECONDS must be a whole number of seconds above 0, got '$seconds'"
  fi
  cmake --preset linux-fuzz >/dev/null
  cmake --build --preset linux-fuzz
  rm -rf "$out/seeds"
  python3 fuzz/make_seeds.py "$out/seeds"
  check_seeds "$out/seeds"

  run() {  # run TARGET: one bounded libFuzzer run; its log and status in $out/runs/
    local target=$1 status=0
    mkdir -p "$out/corpus/$target" "$out/findings/$target"
    # The first folder takes what the run finds new; the seeds stay as they are.
    "$out/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/findings/$target/" "$out/corpus/$target" "fuzz/corpus/$target" \
      >"$out/runs/$target.log" 2>&1 || status=$?
    # A run that ends without its final figures did not finish.
    grep -q '^stat::number_of_executed_units' "$out/runs/$target.log" || [ $status != 0 ] || status=unfinished
    echo "$status" >"$out/runs/$target.status"
  }

  rm -rf "$out/runs"
  mkdir -p "$out/runs"
  for target in "${targets[@]}"; do
    echo "fuzz: $target for ${seconds}s"
    run "$target" &
  done
  wait
  for target in "${targets[@]}"; do
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/runs/$target.log" | tail -n 1)
    [ "$(cat "$out/runs/$target.status")" != 0 ] ||
      echo "fuzz: $target: ${execs} runs in ${seconds}s, corpus $(ls "$out/corpus/$target" | wc -l) inputs, no finding"
  done
  summarize "$out/runs" "$out/findings" "${targets[@]}"
  exit
fi

# The campaign.
[[ $workers =~ ^[0-9]+$ ]] || fail "--workers must be a whole number, got '$workers'"
[[ $minutes =~ ^[0-9]+$ ]] && [ "$minutes" -ge 1 ] && [ "$minutes" -le 30 ] ||
  fail "--minutes must be a whole number from 1 to 30, got '$minutes'"
[ "$workers" -ge ${#targets[@]} ] || fail "--workers $workers is fewer than the ${#targets[@]} targets"
for tool in llvm-profdata llvm-cov llvm-cxxfilt python3; do
  command -v $tool >/dev/null || fail "$tool is missing: run scripts/setup.sh"
done
started=$(date +%s)
cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz
cmake --preset linux-fuzz-fast >/dev/null
cmake --build --preset linux-fuzz-fast
cmake --preset linux-fuzz-coverage >/dev/null
cmake --build --preset linux-fuzz-coverage

campaign_dir=$out/campaign
rm -rf "$campaign_dir"
mkdir -p "$campaign_dir/logs" "$campaign_dir/coverage"
python3 fuzz/make_seeds.py "$campaign_dir/seeds"
check_seeds "$campaign_dir/seeds"

# One worker for the call parser, whose inputs are short and which runs many
# times as many a second as a search target. The search targets share the
# rest by weight, as a byte search's input takes about twice a character
# search's (30 minutes, 7 workers each: 8.7 and 16.8 million executions):
# byte_search weighs 2, char_search 1, each share rounded and the last
# target taking what is left.
declare -A weight=([byte_search]=2 [char_search]=1)
search_targets=()
for target in "${targets[@]}"; do [[ $target == char_* ]] && search_targets+=("$target"); done
for target in "${targets[@]}"; do [[ $target == byte_* ]] && search_targets+=("$target"); done
declare -A share
left=$workers
if [[ " ${targets[*]} " == *" call_parser "* ]]; then share[call_parser]=1; left=$((left - 1)); fi
total_weight=0
for target in "${search_targets[@]}"; do total_weight=$((total_weight + weight[$target])); done
for i in "${!search_targets[@]}"; do
  target=${search_targets[$i]}
  if [ $((i + 1)) = ${#search_targets[@]} ]; then
    share[$target]=$left
  else
    share[$target]=$(((left * weight[$target] + total_weight / 2) / total_weight))
    [ "${share[$target]}" -ge 1 ] || share[$target]=1
    # Leave one worker for each target still to come.
    [ "${share[$target]}" -le $((left - (${#search_targets[@]} - i - 1))) ] ||
      share[$target]=$((left - (${#search_targets[@]} - i - 1)))
  fi
  total_weight=$((total_weight - weight[$target]))
  left=$((left - share[$target]))
done

seconds=$((minutes * 60))
# AddressSanitizer costs a search about a third of its speed. Half of a
# search target's workers keep it, for what only it sees (a read before a
# string, a work buffer overrun); the other half run the fast build, whose
# strings still end against a guard page. call_parser's one worker keeps it.
declare -A asan_share
for target in "${targets[@]}"; do
  asan_share[$target]=$((share[$target] / 2))
  [[ $target != call_parser ]] && [ "${asan_share[$target]}" -gt 0 ] || asan_share[$target]=1
done
run_campaign_workers() {  # run_campaign_workers TARGET BUILD COUNT: COUNT workers of BUILD; logs in logs/TARGET/BUILD/
  local target=$1 build=$2 count=$3 status=0 corpus=$campaign_dir/corpus/$target seeds=()
  [ "$count" -gt 0 ] || return 0
  mkdir -p "$campaign_dir/logs/$target/$build"
  seeds=("fuzz/corpus/$target")
  [ -d "$campaign_dir/seeds/$target" ] && seeds+=("$campaign_dir/seeds/$target")
  # -len_control=0: inputs up to -max_len from the first mutation, not after
  # a long run without new coverage. The energy of an input falls with its
  # time, so that the long texts the seeds start from are mutated, but not
  # at the cost of most of the run. Every worker writes what it finds to the
  # one corpus and reads what the others wrote there.
  (cd "$campaign_dir/logs/$target/$build" &&
    "$OLDPWD/build/$build/fuzz_$target" -jobs="$count" -workers="$count" \
      -max_total_time="$seconds" -max_len=262144 -len_control=0 -entropic_scale_per_exec_time=1 \
      -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$OLDPWD/$campaign_dir/findings/$target/" "$OLDPWD/$corpus" "${seeds[@]/#/$OLDPWD/}" \
      >"../$build.log" 2>&1) || status=$?
  echo "$status" >"$campaign_dir/logs/$target/$build.status"
}
run_campaign_target() {  # run_campaign_target TARGET: both builds' workers; the worse status in logs/TARGET.status
  local target=$1 status=0 build
  mkdir -p "$campaign_dir/corpus/$target" "$campaign_dir/findings/$target" "$campaign_dir/logs/$target"
  run_campaign_workers "$target" linux-fuzz "${asan_share[$target]}" &
  run_campaign_workers "$target" linux-fuzz-fast "$((share[$target] - asan_share[$target]))" &
  wait
  for build in linux-fuzz linux-fuzz-fast; do
    [ ! -f "$campaign_dir/logs/$target/$build.status" ] || [ "$(cat "$campaign_dir/logs/$target/$build.status")" = 0 ] ||
      status=$(cat "$campaign_dir/logs/$target/$build.status")
  done
  echo "$status" >"$campaign_dir/logs/$target.status"
}

echo "fuzz: campaign of ${minutes} min, $workers workers:$(for t in "${targets[@]}"; do
  printf ' %s %s (%s with ASan)' "$t" "${share[$t]}" "${asan_share[$t]}"; done)"
for target in "${targets[@]}"; do run_campaign_target "$target" & done
wait

# Coverage: each search target's final corpus once through the coverage
# build; the profiles of every target merged. The calls are traced, for the
# report's lengths of the texts reached.
[ ${#search_targets[@]} -gt 0 ] || fail "no search target, so no coverage of textsearch to report"
echo "fuzz: coverage over the final corpora"
for target in "${search_targets[@]}"; do
  (FUZZ_TRACE=1 LLVM_PROFILE_FILE="$campaign_dir/coverage/$target-%p.profraw" \
    "build/linux-fuzz-coverage/fuzz_$target" -runs=0 \
    -timeout=60 "$campaign_dir/corpus/$target" "fuzz/corpus/$target" "$campaign_dir/seeds/$target" \
    >"$campaign_dir/logs/$target.coverage.log" 2>&1 || true) &
done
wait
llvm-profdata merge -o "$campaign_dir/coverage/all.profdata" "$campaign_dir/coverage"/*.profraw
objects=()
for target in "${search_targets[@]}"; do objects+=(-object "build/linux-fuzz-coverage/fuzz_$target"); done
llvm-cov export -format=text -instr-profile="$campaign_dir/coverage/all.profdata" "${objects[@]:1}" \
  textsearch/ host/ >"$campaign_dir/coverage/textsearch.json"

python3 fuzz/campaign_report.py --campaign "$campaign_dir" --minutes "$minutes" --workers "$workers" \
  --started "$started" --command "scripts/fuzz.sh --campaign --workers $workers --minutes $minutes ${targets[*]}" \
  --out docs/fuzzing-report.md "${targets[@]/#/--target=}"
echo "fuzz: report written to docs/fuzzing-report.md"
summarize "$campaign_dir/logs" "$campaign_dir/findings" "${targets[@]}"
