#!/usr/bin/env bash
# Runs every fuzz target for a given time.
#
#   fuzz/run.sh [seconds per target] [targets at once] [build directory]
#
# Defaults: 30 seconds, one target at a time, build-fuzz. The build directory
# is configured with clang++, AddressSanitizer and UndefinedBehaviorSanitizer
# when it does not exist yet. Each target starts from its seed corpus in
# fuzz/corpus/<target> and keeps what it finds in <build>/fuzz-corpus/<target>
# (the seeds stay untouched); a crash or failed property leaves its input in
# <build>/fuzz-artifacts/<target>/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
parallel=${2:-1}
build=${3:-build-fuzz}
targets=(textread noticeconfig filelist bbsfiles)

bash scripts/setup.sh clang libclang-rt-dev
if [ ! -f "$build/build.ninja" ]; then
  CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBBS_FUZZ=ON -DBBS_SANITIZE=ON -DBBS_TESTS=OFF -DBBS_WERROR=ON >/dev/null
fi
cmake --build "$build" --target fuzz

run_target() {
  local t=$1
  local work="$build/fuzz-corpus/$t" artifacts="$build/fuzz-artifacts/$t/"
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  # A failed property aborts: libFuzzer keeps the input as a crash.
  "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "fuzz/corpus/$t" \
    >"$build/fuzz-$t.log" 2>&1
}

failed=0
pids=()
for t in "${targets[@]}"; do
  run_target "$t" &
  pids+=("$!")
  if [ "${#pids[@]}" -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

printf '%-14s %12s %8s %6s %8s %8s\n' target executions "exec/s" edges corpus crashes
for t in "${targets[@]}"; do
  log="$build/fuzz-$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  crashes=$(find "$build/fuzz-artifacts/$t" -type f | wc -l)
  printf '%-14s %12s %8s %6s %8s %8s\n' "$t" "${execs:-?}" "${rate:-?}" "${edges:-?}" \
    "${corpus:-?}" "$crashes"
  if [ "$crashes" -ne 0 ] || ! grep -q '^stat::number_of_executed_units' "$log"; then
    echo "fuzz: $t failed, see $log and $build/fuzz-artifacts/$t/" >&2
    failed=1
  fi
done
exit "$failed"
