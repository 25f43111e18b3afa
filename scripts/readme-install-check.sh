#!/usr/bin/env bash
# Runs the README's install section as it is written, in this clone (after
# the two opening commands, as a reader would), then removes the package
# with the README's own command. Fails when any of the commands fails or the
# package is not installed and removed.
#
# Needs root, or sudo, for dpkg; CI runs it after scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
package=bbs-dos-tools

fail() {
  echo "readme-install-check: $*" >&2
  exit 1
}

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" = "install ok installed" ]
}

# The first sh block under "## Install", and the sentence that names the
# command that removes the package again.
commands=$(sed -n '/^## Install$/,/^## /p' README.md | sed -n '/^```sh$/,/^```$/p' | sed '1d;$d')
removal=$(sed -n '/^## Install$/,/^## /p' README.md | tr '\n' ' ' |
  sed -n 's/.*`\(\$sudo dpkg -r [^`]*\)`.*/\1/p')
[ -n "$commands" ] || fail "no sh block in the README's install section"
[ -n "$removal" ] || fail "the README's install section names no removal command"
! installed || fail "$package is installed already; dpkg -r $package first"

echo "== the README's install section"
printf '%s\n' "$commands" | sed 's/^/  /'
# man shows the page without a pager; the rest runs exactly as written.
script=$(mktemp)
log=$(mktemp)
trap 'rm -f "$script" "$log"; installed && dpkg -r "$package" >/dev/null' EXIT
{
  echo 'set -e'
  echo 'export MANPAGER=cat PAGER=cat MANWIDTH=80'
  printf '%s\n' "$commands"
  printf '%s\n' "$removal"
} >"$script"
bash "$script" >"$log" 2>&1 || {
  tail -20 "$log" >&2
  fail "a command of the install section failed"
}
grep -q '^NAME' "$log" || fail "man quorvel showed no page"
grep -q "Setting up $package" "$log" || fail "dpkg -i did not set up $package"
! installed || fail "$package is still installed after '$removal'"
echo "readme-install-check: the install section builds, installs and removes the package"
