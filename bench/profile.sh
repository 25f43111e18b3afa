#!/usr/bin/env bash
# Where the time goes: system-call counts (strace -c), user and system time
# (perf stat), sampled hot spots (perf record) and instruction counts
# (callgrind), for quorvel on the large tree (and perf record on the trees
# of short lines and of very large lists) and pellucid on 32,000 messages. Run bench/run.sh first: it builds build-bench and makes the
# inputs. Reports go to $BENCH_DIR/profile; tools that are missing are skipped.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${BENCH_BUILD:-$(dirname "$here")/build-bench}
scratch=${BENCH_DIR:-/tmp/bbs-bench}
out=$scratch/profile
mkdir -p "$out"

tree=$scratch/tree-999x2000
small=$scratch/tree-999x250
shapes=("$scratch/tree-short-999x2000" "$scratch/tree-10x200000")
mail=$scratch/netmail-32000
for d in "$tree" "$small" "$mail"; do
  [[ -f $d/manifest.json ]] || { echo "missing $d: run bench/run.sh first" >&2; exit 2; }
done

have() { command -v "$1" >/dev/null; }

# run NAME ROOT COMMAND...: COMMAND in ROOT/WORK with C: on ROOT.
run() {
  local name=$1 root=$2
  shift 2
  (cd "$root/WORK" && DOS_DRIVE_C=$root "$@" >/dev/null 2>"$out/$name.err") || true
  rm -f "$root/BBS/DISPLAY/DIRSALL.BBS" "$mail/FIDO/NETMAIL/32001.MSG"
}

quorvel=("$build/quorvel/quorvel" 'C:\QUORVEL.CTL')
pellucid=("$build/pellucid/pellucid" 'C:\PELLUCID.CFG')

if have strace; then
  run strace-quorvel "$tree" strace -c -o "$out/strace-quorvel.txt" "${quorvel[@]}"
  run strace-pellucid "$mail" strace -c -o "$out/strace-pellucid.txt" "${pellucid[@]}"
  echo "== system calls, quorvel on 999 x 2000"
  head -12 "$out/strace-quorvel.txt"
  echo "== system calls, pellucid on 32000 messages"
  head -8 "$out/strace-pellucid.txt"
fi

if have perf; then
  run perfstat-quorvel "$tree" perf stat -o "$out/perfstat-quorvel.txt" "${quorvel[@]}"
  run perfstat-pellucid "$mail" perf stat -o "$out/perfstat-pellucid.txt" "${pellucid[@]}"
  echo "== perf stat, quorvel"
  grep -E "task-clock|elapsed|user|sys" "$out/perfstat-quorvel.txt" || true
  echo "== perf stat, pellucid"
  grep -E "task-clock|elapsed|user|sys" "$out/perfstat-pellucid.txt" || true
  run perfrecord-quorvel "$tree" perf record -q -e cpu-clock -F 5000 -o "$out/quorvel.perf" \
    "${quorvel[@]}"
  echo "== sampled hot spots, quorvel"
  perf report -i "$out/quorvel.perf" --no-children --stdio 2>/dev/null |
    grep -E '^ +[0-9]' | head -12 || true
  for shape in "${shapes[@]}"; do
    [[ -f $shape/manifest.json ]] || continue
    name=$(basename "$shape")
    run "perfrecord-$name" "$shape" perf record -q -e cpu-clock -F 5000 -o "$out/$name.perf" \
      "${quorvel[@]}"
    echo "== sampled hot spots, quorvel on $name"
    perf report -i "$out/$name.perf" --no-children --stdio 2>/dev/null |
      grep -E '^ +[0-9]' | head -8 || true
  done
fi

if have valgrind; then
  run callgrind-quorvel "$small" valgrind --tool=callgrind \
    --callgrind-out-file="$out/quorvel.callgrind" "${quorvel[@]}"
  echo "== instructions by function, quorvel on 999 x 250"
  callgrind_annotate "$out/quorvel.callgrind" 2>/dev/null | grep -E '^ *[0-9,]+ \(' | head -14
fi
echo "reports in $out"
