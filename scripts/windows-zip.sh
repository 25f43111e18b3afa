#!/usr/bin/env bash
# Builds the Windows ZIP that a sysop unpacks and runs: a Release build with
# mingw-w64 (no debug sections), packed by CPack, then checked: every file
# that belongs in it is there and nothing else, the programs import only
# Windows' own DLLs, and the unpacked quorvel.exe answers --version with the
# package's version under wine.
# Build directory: build-win-zip/ (the ZIP:
# build-win-zip/bbs-dos-tools-<version>-win64.zip).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-win-zip
started=$SECONDS

fail() {
  echo "windows-zip: $*" >&2
  exit 1
}

bash scripts/setup.sh g++-mingw-w64-x86-64-posix groff-base wine64

echo "== Release build for Windows in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBBS_TESTS=OFF -DBBS_WERROR=ON >/dev/null
cmake --build "$build"
version=$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt"
name=bbs-dos-tools-$version-win64
rm -f "$build/$name.zip"
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$build/$name.zip
[ -f "$zip" ] || fail "cpack made no $name.zip"

echo "== the contents of $(basename "$zip")"
listed=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' quorvel.exe pellucid.exe bbsview.exe LICENSE.txt README.md \
  quorvel.txt pellucid.txt bbsview.txt quorvel.md pellucid.md reliability.md \
  examples/make-sample-bbs.py examples/pellucid/PELLUCID.CFG examples/pellucid/FAX.LOG \
  examples/pellucid/showmsg.py |
  sed "s|^|$name/|")
expected=$(printf '%s\n%s\n' "$expected" \
  "$(cd examples && find bbs -type f | sed "s|^|$name/examples/|")" | sort)
if [ "$listed" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$listed") >&2 || true
  fail "the ZIP does not hold what it should (< missing, > not wanted)"
fi
echo "  $(wc -l <<<"$listed") files, $(wc -c <"$zip") bytes"

unpacked=$build/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
for text in LICENSE.txt quorvel.txt README.md; do
  grep -q $'\r$' "$unpacked/$name/$text" || fail "$text has no CR LF line ends"
done
grep -q "EXIT STATUS" "$unpacked/$name/quorvel.txt" || fail "quorvel.txt is not the manual page"
! grep -q $'\e\|\b' "$unpacked/$name/quorvel.txt" || fail "quorvel.txt has escapes or overstrikes"

for exe in quorvel pellucid bbsview; do
  file=$unpacked/$name/$exe.exe
  dlls=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p' | sort -u)
  for dll in $dlls; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll) ;;
      *) fail "$exe.exe needs $dll, which Windows does not ship" ;;
    esac
  done
  ! x86_64-w64-mingw32-objdump -h "$file" | grep -q '\.debug' || fail "$exe.exe has debug sections"
done

echo "== the unpacked programs under wine"
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=$build/wine-prefix
for exe in quorvel pellucid bbsview; do
  said=$("$wine" "$unpacked/$name/$exe.exe" --version 2>/dev/null | tr -d '\r' | head -n 1)
  [ "$said" = "$exe $version" ] || fail "$exe.exe --version said '$said'"
  echo "  $said"
done
"${wine%64}server" -k 2>/dev/null || true
echo "== Windows ZIP built and checked in $((SECONDS - started)) s"
