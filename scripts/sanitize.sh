#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs the whole suite
# there, leak checks on. Any report fails the run.
#
#   ./scripts/sanitize.sh                 # everything
#   ./scripts/sanitize.sh --core          # builds and runs only the core tests
#   ./scripts/sanitize.sh --tests tst_a,tst_b   # builds and runs only these
#   ./scripts/sanitize.sh -R tst_x        # further arguments go to ctest
#
# Set VELORIN_NICE=15 (or run under `nice`) on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
dir=build-asan
run=()
[ -n "${VELORIN_NICE:-}" ] && run=(nice -n "$VELORIN_NICE")
# Tests run several times slower here (the book and search tests build
# indexes of the development database), hence the longer limit.
if [ ! -f "$dir/build.ninja" ] || ! grep -q '^VELORIN_TEST_TIMEOUT:STRING=1500$' "$dir/CMakeCache.txt"; then
  "${run[@]}" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVELORIN_BENCH=OFF -DVELORIN_SANITIZE=ON -DVELORIN_TEST_TIMEOUT=1500
fi
targets=()
# Leak stacks through Qt Quick need the slow unwinder (the distribution's Qt
# has no frame pointers) for lsan.supp to match them; the core tests do not
# draw and keep the fast one, which is about three times quicker.
unwind=0
if [ "${1:-}" = "--core" ]; then
  shift
  unwind=1
  set -- -L core "$@"
  for f in tests/core/tst_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
if [ "${1:-}" = "--tests" ]; then
  IFS=, read -r -a targets <<< "$2"
  shift 2
  set -- -R "^($(IFS='|'; echo "${targets[*]}"))\$" "$@"
fi
if [ "${#targets[@]}" -gt 0 ]; then
  "${run[@]}" cmake --build "$dir" --target "${targets[@]}"
else
  "${run[@]}" cmake --build "$dir"
fi
python3 scripts/check-l10n.py lib/l10n

supp="$PWD/scripts/sanitizers"
export ASAN_OPTIONS="suppressions=$supp/asan.supp:detect_leaks=1:fast_unwind_on_malloc=$unwind:detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
# The QML engine's JIT writes code at run time, which the sanitizers cannot
# see into; the interpreter runs the same scripts.
export QV4_FORCE_INTERPRETER=1
cd "$dir"
rc=0
"${run[@]}" env QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@" || rc=$?
[ "$rc" -eq 0 ] && exit 0

# LeakSanitizer's stop-the-world tracer itself sometimes crashes at exit
# ("Tracer caught signal 11"), seen only in tests that start GStreamer
# threads: a fault of the tool, which then cannot look for leaks at all. A
# test that failed only that way (every row passed, no sanitizer report)
# runs once more; any other failure stands.
log=Testing/Temporary/LastTest.log
again=()
while read -r name; do
  out=$(awk -v n="$name" '$0 ~ "^[0-9]+/[0-9]+ Testing: " n "$" {on=1} on {print} on && $0 ~ "^\"" n "\" end time" {exit}' "$log")
  if grep -q '^Tracer caught signal' <<< "$out" \
    && grep -q 'LeakSanitizer has encountered a fatal error' <<< "$out" \
    && grep -qE '^Totals: [0-9]+ passed, 0 failed' <<< "$out" \
    && ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:|^FAIL!' <<< "$out"; then
    again+=("$name")
  else
    exit "$rc"
  fi
done < <(cut -d: -f2 Testing/Temporary/LastTestsFailed.log)
[ "${#again[@]}" -gt 0 ] || exit "$rc"
echo "LeakSanitizer's tracer crashed at exit in: ${again[*]}; running them once more."
"${run[@]}" env QT_QPA_PLATFORM=offscreen ctest --output-on-failure -R "^($(IFS='|'; echo "${again[*]}"))\$"
