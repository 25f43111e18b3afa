#!/usr/bin/env bash
# Builds the project into build/, runs the programs on a scratch copy of the
# sample BBS in examples/bbs (as drive C:) and shows what they wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# The programs alone: the tests and their libraries are not needed here.
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBBS_WERROR=ON -DBBS_TESTS=OFF \
  >/dev/null
cmake --build build --target quorvel pellucid bbsview

# A fresh copy each run: build/sample-bbs is C:, the BBS lives in C:\BBS\,
# the fax software in C:\FAX\.
scratch=$root/build/sample-bbs
rm -rf "$scratch"
python3 examples/make-sample-bbs.py "$scratch"
export DOS_DRIVE_C=$scratch

# Shows a display file of the BBS as the caller sees it: the "@X" colour
# codes as colours on a terminal, plain text otherwise.
show_display() {
  "$root/build/bbsview/bbsview" "$1"
  echo
}

# start DIRECTORY PROGRAM ARGUMENT...: runs a program there as its caller
# would and shows its exit code.
start() {
  local status=0 dir=$1 program=$2
  shift 2
  (cd "$scratch/$dir" && "$root/build/$program/$program" "$@") || status=$?
  echo "== exit code $status"
}

# First the dry runs: what each program would read, and whether all is well.
echo
echo "== quorvel --check C:\\BBS\\QUORVEL.CTL  (reads what a run reads, writes nothing)"
start BBS quorvel --check 'C:\BBS\QUORVEL.CTL'
echo
echo "== pellucid --check C:\\FAX\\PELLUCID.CFG"
start FAX pellucid --check 'C:\FAX\PELLUCID.CFG'

echo
echo "== quorvel C:\\BBS\\QUORVEL.CTL  (the BBS starts it in C:\\BBS\\ for the caller on line)"
start BBS quorvel 'C:\BBS\QUORVEL.CTL'
echo
echo "== C:\\BBS\\DISPLAY\\DIRSALL.BBS"
show_display "$scratch/BBS/DISPLAY/DIRSALL.BBS"

# == pellucid: announce a received fax ==
# The fax software logs the fax in C:\FAX\FAX.LOG and starts pellucid with
# its configuration; the notice goes into the netmail directory
# C:\BBS\NETMAIL, fresh and empty in the scratch copy.

echo
echo "== C:\\FAX\\PELLUCID.CFG"
tr -d '\r' <"$scratch/FAX/PELLUCID.CFG"
echo "== C:\\FAX\\FAX.LOG"
tr -d '\r' <"$scratch/FAX/FAX.LOG"
echo
echo "== pellucid C:\\FAX\\PELLUCID.CFG  (the fax software starts it after logging a fax)"
start FAX pellucid 'C:\FAX\PELLUCID.CFG'
echo
echo "== C:\\BBS\\NETMAIL: the message it wrote, header fields and text"
(cd "$scratch/BBS/NETMAIL" && python3 "$root/examples/pellucid/showmsg.py" *.MSG)
# == end of pellucid ==

echo
echo "The sample BBS with everything the programs wrote is in $scratch"
