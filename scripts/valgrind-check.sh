#!/usr/bin/env bash
# Runs quorvel and pellucid on the sample BBS (examples/) under valgrind's
# memcheck, on their normal runs and on runs that end early (the drop-file
# message, run-time errors). Fails when valgrind finds any error (invalid
# reads or writes, uses of uninitialised values, leaks) or a run ends with
# another exit code than the one it should.
#
#   scripts/valgrind-check.sh [build directory]   (default: build)
#
# The build directory must be one without sanitizers; it is configured
# (RelWithDebInfo, g++) when it does not exist yet.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}

command -v valgrind >/dev/null || { echo "valgrind-check: valgrind is not installed" >&2; exit 1; }
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBBS_WERROR=ON \
    -DBBS_TESTS=OFF >/dev/null
fi
if grep -q '^BBS_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "valgrind-check: $build is a sanitizer build; valgrind needs one without" >&2
  exit 1
fi
cmake --build "$build" --target quorvel pellucid
build=$(cd "$build" && pwd)
quorvel=$build/quorvel/quorvel
pellucid=$build/pellucid/pellucid

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
logs=$scratch/logs
mkdir -p "$logs"

# A fresh copy of the sample BBS as drive C: for every run.
fresh_bbs() {
  rm -rf "$scratch/C"
  python3 examples/make-sample-bbs.py "$scratch/C"
}

failed=0
runs=0
input=/dev/null  # standard input of the next run
# check NAME EXPECTED-EXIT DIRECTORY PROGRAM ARGUMENT...
check() {
  local name=$1 expected=$2 dir=$3
  shift 3
  local log="$logs/run$runs.log" status=0
  runs=$((runs + 1))
  (cd "$dir" && DOS_DRIVE_C=$scratch/C valgrind --quiet --error-exitcode=99 \
    --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --log-file="$log" \
    "$@" <"$input" >"$logs/out" 2>&1) || status=$?
  input=/dev/null
  if [ "$status" -eq 99 ] || [ -s "$log" ]; then
    echo "FAIL  $name: valgrind found errors" >&2
    cat "$log" >&2
    failed=1
  elif [ "$status" -ne "$expected" ]; then
    echo "FAIL  $name: exit code $status, expected $expected" >&2
    cat "$logs/out" >&2
    failed=1
  else
    echo "ok    $name (exit $status, no errors)"
  fi
}

fresh_bbs
check "quorvel on the sample BBS" 0 "$scratch/C/BBS" "$quorvel" 'C:\BBS\QUORVEL.CTL'
cmp -s /dev/null "$scratch/C/BBS/DISPLAY/DIRSALL.BBS" && { echo "FAIL  empty display file" >&2; failed=1; }
input=$scratch/C/BBS/QUORVEL.CTL
check "quorvel with the control file on standard input" 0 "$scratch/C/BBS" "$quorvel"
check "pellucid on the sample fax log" 0 "$scratch/C/FAX" "$pellucid" 'C:\FAX\PELLUCID.CFG'
check "pellucid, second message" 0 "$scratch/C/FAX" "$pellucid" 'C:\FAX\PELLUCID.CFG'
[ -f "$scratch/C/BBS/NETMAIL/2.MSG" ] || { echo "FAIL  no second message" >&2; failed=1; }

fresh_bbs
rm "$scratch/C/BBS/VARNIK.SYS"
check "quorvel without a drop file" 9 "$scratch/C/BBS" "$quorvel" 'C:\BBS\QUORVEL.CTL'
check "quorvel with a missing control file" 2 "$scratch/C/BBS" "$quorvel" NOSUCH.CTL
fresh_bbs
printf 'BAD.ZIP       12a\r\n' >"$scratch/C/BBS/FILES/UPLOADS.LST"
check "quorvel with a bad size in a list" 106 "$scratch/C/BBS" "$quorvel" 'C:\BBS\QUORVEL.CTL'
rm "$scratch/C/FAX/FAX.LOG"
check "pellucid without a fax log" 2 "$scratch/C/FAX" "$pellucid" 'C:\FAX\PELLUCID.CFG'
printf 'log\r\ndir\r\nname\r\nno address\r\n' >"$scratch/C/FAX/BAD.CFG"
check "pellucid with no address" 106 "$scratch/C/FAX" "$pellucid" BAD.CFG

[ "$failed" -eq 0 ] && echo "valgrind-check: $runs runs, no errors"
exit "$failed"
