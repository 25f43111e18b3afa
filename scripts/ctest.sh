#!/usr/bin/env bash
# Runs ctest, quiet while tests pass: the lines of tests that start and pass
# are left out, so a passing run shows ctest's closing summary alone
# ("100% tests passed, 0 tests failed out of N", which CI reads), and a
# failing one each failed test with its output, then the summary.
#
#   scripts/ctest.sh BUILD-DIRECTORY [ctest options...]
set -euo pipefail
build=$1
shift
# A test that hangs fails after 15 minutes instead of holding CI to its end.
ctest --test-dir "$build" --output-on-failure --timeout 900 "$@" |
  grep -Ev '^Internal ctest changing into directory|^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$'
