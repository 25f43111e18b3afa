#!/usr/bin/env bash
# Renders a display file as an HTML page with bbsview and takes a picture of
# it in headless Chromium, to check by eye that it looks like the BBS screen.
#
#   bash bbsview/screenshot.sh [display-file] [picture.png]
#
# Without a display file it shows DIRSALL.BBS as quorvel writes it for the
# sample BBS in examples/bbs. BUILD names the build directory (default build/,
# which must hold bbsview and quorvel). Needs chromium (apt-get install
# chromium).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
picture=${2:-$build/bbsview-screenshot.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -ge 1 ]; then
  display=$1
else
  python3 "$root/examples/make-sample-bbs.py" "$work/C"
  (cd "$work/C/BBS" && DOS_DRIVE_C=$work/C "$build/quorvel/quorvel" 'C:\BBS\QUORVEL.CTL' >/dev/null)
  display=$work/C/BBS/DISPLAY/DIRSALL.BBS
fi

"$build/bbsview/bbsview" --html "$display" >"$work/page.html"

browser=$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)
if [ -z "$browser" ]; then
  echo "screenshot: no chromium found (apt-get install chromium)" >&2
  exit 1
fi
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --hide-scrollbars
  "--user-data-dir=$work/profile" --window-size=900,560 "--screenshot=$picture")
# The sandbox cannot start as root.
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
"$browser" "${flags[@]}" "file://$work/page.html" >"$work/chromium.log" 2>&1 || {
  cat "$work/chromium.log" >&2
  exit 1
}
echo "screenshot: $picture"
