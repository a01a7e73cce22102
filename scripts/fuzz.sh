#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) into
# build-fuzz/ and runs each for a fixed time on its seed corpus
# (fuzz/corpus/<target>); what a run learns stays in build-fuzz/.
#
#   ./scripts/fuzz.sh                 # every target, 60 s each
#   ./scripts/fuzz.sh 300 fuzz_feed   # one target, 5 minutes
#
# A crash leaves its input in build-fuzz/crashes/; turn it into a case of
# the normal tests. Set VELORIN_NICE=15 on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --fuzz
seconds="${1:-60}"; shift || true
targets=("$@")
[ "${#targets[@]}" -eq 0 ] && targets=(fuzz_feed fuzz_styled_text fuzz_state_json fuzz_preferences fuzz_search fuzz_links
  fuzz_book_lists fuzz_search_index)
run=()
[ -n "${VELORIN_NICE:-}" ] && run=(nice -n "$VELORIN_NICE")
dir=build-fuzz
if [ ! -f "$dir/build.ninja" ]; then
  "${run[@]}" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVELORIN_FUZZ=ON -DVELORIN_BENCH=OFF -DBUILD_TESTING=OFF
fi
"${run[@]}" cmake --build "$dir" --target "${targets[@]}"
mkdir -p "$dir/crashes"
status=0
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus-$t"
  echo "== $t, ${seconds} s"
  log="$dir/$t.log"
  code=0
  "${run[@]}" env ASAN_OPTIONS=detect_leaks=1 "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/crashes/$t-" \
    "$dir/corpus-$t" "fuzz/corpus/$t" > "$log" 2>&1 || code=$?
  grep -aE "^(#[0-9]+[[:space:]]+DONE|==[0-9]+==ERROR|SUMMARY|stat::number_of_executed_units|stat::peak_rss_mb|Test unit written)" "$log" || true
  [ "$code" -eq 0 ] || { echo "!! $t failed (exit $code), see $log"; status=1; }
done
exit $status
