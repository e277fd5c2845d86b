#!/usr/bin/env bash
# Builds the `fuzz` preset and runs every harness (or the ones named) over its seed corpus in
# fuzz/corpus/, then for a time budget each. New inputs go to a scratch folder, never into the
# repository; a crash is kept under build/fuzz/artifacts/ and fails the run. Every harness that
# has a corpus folder runs: a new one joins with its entry in fuzz/CMakeLists.txt and its folder
# fuzz/corpus/<name>/.
# The mutations follow a fixed seed (FUZZ_SEED, default 1), so a short run retraces what earlier
# runs covered and a check that passed keeps passing; FUZZ_SEED=0 lets libFuzzer pick one, as a
# long run searching for new faults should.
# Usage: scripts/run-fuzz.sh [seconds per harness, default 30] [harness ...]
set -euo pipefail
budget="${1:-30}"
seed="${FUZZ_SEED:-1}"
if [ $# -gt 0 ]; then shift; fi
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset fuzz
cmake --build --preset fuzz

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for corpus in fuzz/corpus/*/; do
    harnesses+=("$(basename "$corpus")")
  done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
artifacts="build/fuzz/artifacts"
mkdir -p "$artifacts"
passed=0
failed=0
for name in "${harnesses[@]}"; do
  binary="build/fuzz/fuzz/fuzz_${name}"
  mkdir -p "$work/$name"
  # The network harnesses keep process-wide state between inputs (the loopback server, worker
  # threads, singletons), so libFuzzer's leak check after each input would scan the whole heap
  # almost every time; LeakSanitizer still checks the whole run when it ends.
  extra=()
  case "$name" in plaza | room | web) extra=(-detect_leaks=0) ;; esac
  # The table's inputs reach many thousand counters; entropic scheduling then spends most of
  # the run weighing them, a plain schedule runs several times the inputs.
  case "$name" in table) extra=(-entropic=0) ;; esac
  # The sequence harness has the table's counters and the network harnesses' state: both.
  case "$name" in sequence) extra=(-entropic=0 -detect_leaks=0) ;; esac
  echo "fuzz: ${name} for ${budget} s"
  # -timeout: the web harness waits up to 10 s for a reply of its own loopback server.
  if "$binary" -max_total_time="$budget" -seed="$seed" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 "${extra[@]}" \
       -artifact_prefix="$artifacts/${name}-" "$work/$name" "fuzz/corpus/$name" \
       >"$work/$name.log" 2>&1; then
    passed=$((passed + 1))
    grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec" "$work/$name.log" || true
  else
    failed=$((failed + 1))
    tail -n 60 "$work/$name.log"
    echo "fuzz: ${name} FAILED; the input is under $artifacts/"
  fi
done
echo "fuzz: ${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
