#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (not one tag, pedantic
# and informational ones included),
# installs it with dpkg, checks that the programs run, that the manual pages
# and docs are in place and that the README's tour works from the installed
# files alone, removes it again and checks that nothing is left behind.
#
# Needs root (dpkg); installs what it lacks (dpkg-dev for dpkg-shlibdeps,
# man-db, groff-base, lintian). The build directory is build-package/ (or
# $BUILD).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-package}
package=bbs-dos-tools
programs=(quorvel pellucid bbsview dosbridge)

fail() {
  echo "package-check: $*" >&2
  exit 1
}

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" = "install ok installed" ]
}

[ "$(id -u)" -eq 0 ] || fail "dpkg needs root"
bash scripts/setup.sh dpkg-dev man-db groff-base lintian

echo "== manual pages: groff warnings"
for program in "${programs[@]}"; do
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "docs/man/$program.1" 2>&1)
  [ -z "$warnings" ] || fail "docs/man/$program.1: $warnings"
done
# The sections in the order of man-pages(7), whichever of them a page has.
order="NAME|SYNOPSIS|CONFIGURATION|DESCRIPTION|OPTIONS|EXIT STATUS|RETURN VALUE|ERRORS|ENVIRONMENT|\
FILES|ATTRIBUTES|VERSIONS|STANDARDS|HISTORY|NOTES|CAVEATS|BUGS|EXAMPLES|AUTHORS|REPORTING BUGS|\
COPYRIGHT|SEE ALSO"
for page in docs/man/*.1; do
  sections=$(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$page")
  sorted=$(while IFS= read -r section; do
    rank=$(tr '|' '\n' <<<"$order" | grep -nx -- "$section" | cut -d: -f1)
    [ -n "$rank" ] || fail "$page: section $section is not one of man-pages(7)"
    echo "$rank $section"
  done <<<"$sections" | sort -n | cut -d' ' -f2-)
  [ "$sections" = "$sorted" ] || fail "$page: sections not in man-pages(7) order: $(echo $sections)"
done
! installed || fail "$package is installed already; dpkg -r $package first"

echo "== building the package in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBBS_TESTS=OFF -DBBS_WERROR=ON >/dev/null
cmake --build "$build"
rm -f "$build"/${package}_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/${package}_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no package"
deb=${debs[0]}
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\):/  \1:/p'

echo "== lintian --pedantic -I $(basename "$deb")"
# Every tag counts, down to the informational and pedantic ones (hardening,
# unneeded sections): lintian must have nothing to say.
said=$(lintian --pedantic -I --fail-on error,warning,info,pedantic "$deb") ||
  fail "lintian: $said"
[ -z "$said" ] || fail "lintian: $said"

echo "== dpkg -i $(basename "$deb")"
# Remove it again whatever goes wrong from here on.
trap 'installed && dpkg -r "$package" >/dev/null' EXIT
dpkg -i "$deb" >/dev/null

for program in "${programs[@]}"; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
  # The package's version and its licence, as the copyright file has it.
  answer=$("/usr/bin/$program" --version | tr -d '\r')
  version=$(head -n 1 <<<"$answer")
  [ "$version" = "$program $(dpkg-deb -f "$deb" Version)" ] ||
    fail "$program --version said '$version'"
  grep -q "^License: MIT " <<<"$answer" || fail "$program --version names no licence: $answer"
  page=$(man -w "$program")
  [ "$page" = "/usr/share/man/man1/$program.1.gz" ] || fail "man -w $program gave '$page'"
  MANWIDTH=80 man -P cat "$program" 2>/dev/null | grep -q "EXIT STATUS" ||
    fail "man $program shows no EXIT STATUS"
  echo "  $program: $version, $page"
done
docs=/usr/share/doc/$package
for doc in quorvel.md pellucid.md reliability.md README.md copyright changelog.gz examples/make-sample-bbs.py \
  examples/bbs/BBS/QUORVEL.CTL examples/pellucid/PELLUCID.CFG examples/pellucid/FAX.LOG \
  examples/pellucid/showmsg.py examples/bbs-dos-tools.conf examples/dosbox/QUORVEL.BAT \
  examples/dosbox/dosbridge.service examples/fax/new_fax examples/fax/hylafax-faxrcvd \
  examples/fax/efax-notify examples/fax/FaxDispatch examples/fax/FAXHOOK.CFG; do
  [ -f "$docs/$doc" ] || fail "$docs/$doc is missing"
done
grep -q "^License: Expat$" "$docs/copyright" || fail "the copyright file grants no MIT licence"
shown=$(printf '@X0E\xCD\r\n' | NO_COLOR= /usr/bin/bbsview --ansi)
[ "$shown" = $'\e[0;93;40m\u2550\e[0m' ] || fail "bbsview showed '$shown'"

echo "== the README's tour, from the installed files alone"
tour=$(mktemp -d)
trap 'rm -rf "$tour"; installed && dpkg -r "$package" >/dev/null' EXIT
examples=$docs/examples
python3 "$examples/make-sample-bbs.py" "$tour/bbs" >/dev/null || fail "make-sample-bbs.py failed"
export DOS_DRIVE_C=$tour/bbs
(cd "$tour/bbs/BBS" && quorvel --check 'C:\BBS\QUORVEL.CTL' >/dev/null) ||
  fail "quorvel --check failed"
(cd "$tour/bbs/FAX" && pellucid --check 'C:\FAX\PELLUCID.CFG' >/dev/null) ||
  fail "pellucid --check failed"
(cd "$tour/bbs/BBS" && quorvel 'C:\BBS\QUORVEL.CTL' >/dev/null) || fail "quorvel failed"
shown=$(cd "$tour/bbs/BBS" && bbsview DISPLAY/DIRSALL.BBS) || fail "bbsview failed"
[[ $shown == *"General Uploads"* ]] || fail "bbsview showed no area: $shown"
(cd "$tour/bbs/FAX" && pellucid 'C:\FAX\PELLUCID.CFG') || fail "pellucid failed"
shown=$(python3 "$examples/pellucid/showmsg.py" "$tour/bbs/BBS/NETMAIL/1.MSG") ||
  fail "showmsg.py failed"
[[ $shown == *"FAX RECEIVED"* ]] || fail "showmsg.py showed no notice: $shown"
unset DOS_DRIVE_C
echo "  quorvel, bbsview, pellucid and showmsg.py on the installed sample BBS"

# The example settings file, with its drive line filled in, in place of the
# environment's DOS_DRIVE_C.
sed "s|^#DOS_DRIVE_C=.*|DOS_DRIVE_C=$tour/bbs|" "$examples/bbs-dos-tools.conf" >"$tour/settings.conf"
chmod 644 "$tour/settings.conf"
errors=$(cd "$tour/bbs/BBS" && rm -f DISPLAY/DIRSALL.BBS &&
  BBS_DOS_TOOLS_CONF=$tour/settings.conf quorvel 'C:\BBS\QUORVEL.CTL' 2>&1 >/dev/null) ||
  fail "quorvel with the example settings file failed: $errors"
# The sample lacks one area's list, which quorvel warns about; any warning
# about the settings file itself is a fault.
settings_errors=$(printf '%s\n' "$errors" | grep -F "$tour/settings.conf" || true)
[ -z "$settings_errors" ] || fail "quorvel warned about the example settings file: $settings_errors"
[ -f "$tour/bbs/BBS/DISPLAY/DIRSALL.BBS" ] || fail "no display file with the example settings"
echo "  quorvel with the installed example settings file"

echo "== dpkg -r $package"
dpkg -r "$package" >/dev/null
! installed || fail "$package is still installed"
for program in "${programs[@]}"; do
  [ ! -e "/usr/bin/$program" ] || fail "/usr/bin/$program is still there"
  [ ! -e "/usr/share/man/man1/$program.1" ] || fail "the manual page of $program is still there"
  ! man -w "$program" >/dev/null 2>&1 || fail "man -w $program still finds a page"
done
[ ! -e "/usr/share/doc/$package" ] || fail "/usr/share/doc/$package is still there"
echo "package-check: installs and removes cleanly"
