# Sourced by the scripts that run the test programs on other hosts (under
# wine, under qemu-user). readSuiteLog SUITE LOG reads the counts of a
# GoogleTest log into p, f and s (passed, failed, skipped; empty where the
# log has no such line, as after a crash), prints them for the suite, and
# then each reason that skipped cases give, with how many give it.
readSuiteLog() {
  local suite=$1 log=$2
  count() { sed -n "s/^\[  $1 *\] \([0-9]*\) tests\{0,1\}[.,]*\$/\1/p;s/^\[  $1 *\] \([0-9]*\) tests\{0,1\}, listed below:\$/\1/p" "$log" | head -1; }
  p=$(count PASSED) f=$(count FAILED) s=$(count SKIPPED)
  echo "$suite: ${p:-0} passed, ${f:-0} failed, ${s:-0} skipped"
  grep -A1 ': Skipped$' "$log" | grep -v ': Skipped$\|^--$' | sort | uniq -c |
    sed 's/^ */  skipped: /' || true
}
