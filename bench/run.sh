#!/usr/bin/env bash
# Builds Release into build-bench, checks the generators, then times quorvel
# and pellucid against their floors. Inputs go to $BENCH_DIR (default
# /tmp/bbs-bench) and are kept for the next run. Extra arguments go to
# bench.py (--runs N, --quick, --only small,large,long,short,huge,pellucid,
# mixed,growth, --json FILE, --stress N for a loaded machine: beside
# stress-ng --cpu N);
# --micro also runs the unit-level benchmarks when they were built.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build=${BENCH_BUILD:-$source_dir/build-bench}

micro=0
args=()
for a in "$@"; do
  if [[ $a == --micro ]]; then micro=1; else args+=("$a"); fi
done

bash "$source_dir/scripts/setup.sh" $( ((micro)) && echo libbenchmark-dev)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$source_dir" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DBBS_TESTS=OFF -DBBS_BENCH=ON >/dev/null
cmake --build "$build" --parallel

python3 "$here/generate_test.py" -q

if ((micro)) && [[ -x $build/bench/textread_bench ]]; then
  "$build/bench/textread_bench" --benchmark_min_time=0.2
fi

exec python3 "$here/bench.py" --build "$build" "${args[@]}"
