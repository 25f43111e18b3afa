#!/usr/bin/env bash
# pellucid in a real FidoNet chain: two nodes on the loopback, CrashMail II
# and binkd on each, notices from node A's netmail directory to node B's,
# each compared with what pellucid stored (scripts/fidonet-chain.py). Uses
# the pellucid of a build directory (default build/, as scripts/test.sh
# makes it) and the settings the docs recommend. Bounded in time: every
# program has a timeout, the whole chain at most four minutes.
#
#   scripts/fidonet-chain.sh [BUILD-DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/setup.sh crashmail binkd
pellucid=$build/pellucid/pellucid
[ -x "$pellucid" ] || { echo "fidonet-chain: no $pellucid: build first (scripts/test.sh)" >&2; exit 1; }
PATH=$PATH:/usr/sbin timeout 300 python3 scripts/fidonet-chain.py "$pellucid"
