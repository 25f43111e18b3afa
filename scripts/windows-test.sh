#!/usr/bin/env bash
# Cross-compiles quorvel.exe and pellucid.exe for 64-bit Windows with
# mingw-w64, checks that they need no DLLs beyond Windows' own, runs the
# unit and black-box tests under wine, and checks that the sample BBS gets
# the same display file from quorvel.exe, and the same netmail message from
# pellucid.exe, as from the Linux build. The publication and reliability
# suites, which start the programs the POSIX way (fork, limits, a small file
# system, crashmail), are built for this machine and run the Windows
# programs under wine; what wine cannot give a Windows program skips, saying
# why.
# Build directory: build-win/ (the executables: build-win/quorvel/quorvel.exe,
# build-win/pellucid/pellucid.exe).
set -euo pipefail

cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-win
started=$SECONDS
source scripts/suite-log.sh

bash scripts/setup.sh g++-mingw-w64-x86-64-posix wine64 googletest python3 libgtest-dev crashmail

toolchain=$root/cmake/mingw-w64-x86_64.cmake
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
export WINEPREFIX=$build/wine-prefix
# No Mono or Gecko for a new prefix: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

# GoogleTest from Debian's sources, built once with the same toolchain.
gtest=$build/googletest-install
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "== GoogleTest for mingw-w64"
  cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest" -DBUILD_GMOCK=ON >/dev/null
  cmake --build "$build/googletest" >/dev/null
  cmake --install "$build/googletest" >/dev/null
fi

echo "== cross-compiling for Windows"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBBS_WERROR=ON \
  -DGTest_DIR="$gtest/lib/cmake/GTest" >/dev/null
suites=(runtime quorvel pellucid)
cmake --build "$build" --target quorvel pellucid "${suites[@]/%/_tests}"

echo "== DLLs the executables import"
for exe in quorvel/quorvel.exe pellucid/pellucid.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$build/$exe" | sed -n 's/^\s*DLL Name: //p' | sort -u)
  echo "$exe: $(echo $dlls)"
  for dll in $dlls; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll) ;;
      *)
        echo "$exe needs $dll, which Windows does not ship" >&2
        exit 1
        ;;
    esac
  done
done

# A new prefix takes a few seconds; after that wine starts quickly.
if [ ! -d "$WINEPREFIX" ]; then
  echo "== a wine prefix in $WINEPREFIX"
  "$wine" cmd /c exit >/dev/null 2>&1 || true
fi

echo "== tests under wine"
passed=0 failed=0 skipped=0 status=0
for suite in "${suites[@]}"; do
  log=$build/tests/$suite.log
  if ! (cd "$build/tests" && "$wine" "./${suite}_tests.exe" --gtest_color=no) >"$log" 2>&1; then
    status=1
  fi
  sed -i 's/\r$//' "$log"  # the test programs write their report in text mode
  readSuiteLog "$suite" "$log"
  passed=$((passed + ${p:-0})) failed=$((failed + ${f:-0})) skipped=$((skipped + ${s:-0}))
  if [ -z "$p" ] || [ "${f:-0}" != 0 ]; then
    status=1
    cat "$log"
  fi
done

echo "== the publication and reliability suites of this machine, the Windows programs under wine"
native=$build/native
cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBBS_TESTS=ON \
  -DBBS_WINE_PROGRAMS="$build" -DBBS_WINE="$wine" >/dev/null
hostSuites=(publication reliability)
cmake --build "$native" --target quorvel pellucid "${hostSuites[@]/%/_tests}" >/dev/null
# One wine server for every run, started here (after the one the runs
# above left is gone), and wine's own background programs (services.exe)
# with it, by a first run that does nothing: started by a test's run, they
# would inherit the limits the test set for the program and its output
# pipes, and the test would wait for the end of those pipes for ever.
wineserver=${wine%64}server
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
for suite in "${hostSuites[@]}"; do
  log=$native/tests/$suite.log
  # A hang ends the suite: the tests' own alarms do not stop wine.
  if ! (cd "$native/tests" && timeout 600 "./${suite}_tests" --gtest_color=no) >"$log" 2>&1; then
    status=1
  fi
  readSuiteLog "$suite" "$log"
  passed=$((passed + ${p:-0})) failed=$((failed + ${f:-0})) skipped=$((skipped + ${s:-0}))
  grep -a '^measured: ' "$log" || true
  if [ -z "$p" ] || [ "${f:-0}" != 0 ]; then
    status=1
    cat "$log"
  fi
done

echo "== the sample BBS: quorvel.exe and pellucid.exe under wine against the Linux build"
for side in linux windows; do
  rm -rf "$build/sample-$side"
  python3 examples/make-sample-bbs.py "$build/sample-$side"
done
(cd "$build/sample-linux/BBS" &&
  DOS_DRIVE_C=$build/sample-linux "$native/quorvel/quorvel" 'C:\BBS\QUORVEL.CTL') \
  >"$build/sample-linux.out"
# Wine shows this machine's files on drive Z:.
(cd "$build/sample-windows/BBS" &&
  DOS_DRIVE_C="Z:${build//\//\\}\\sample-windows" "$wine" "$build/quorvel/quorvel.exe" \
    'C:\BBS\QUORVEL.CTL') >"$build/sample-windows.out"
(cd "$build/sample-linux/FAX" &&
  DOS_DRIVE_C=$build/sample-linux "$native/pellucid/pellucid" 'C:\FAX\PELLUCID.CFG')
(cd "$build/sample-windows/FAX" &&
  DOS_DRIVE_C="Z:${build//\//\\}\\sample-windows" "$wine" "$build/pellucid/pellucid.exe" \
    'C:\FAX\PELLUCID.CFG')
for file in BBS/DISPLAY/DIRSALL.BBS BBS/NETMAIL/1.MSG; do
  a=$build/sample-linux/$file b=$build/sample-windows/$file
  if [ -f "$a" ] && [ -f "$b" ] && python3 "$root/scripts/same-undated.py" "$a" "$b"; then
    echo "$file: the same $(wc -c <"$build/sample-windows/$file") bytes"
  else
    echo "$file: not the same on Windows as on Linux" >&2
    status=1
  fi
done
if cmp "$build/sample-linux.out" "$build/sample-windows.out"; then
  echo "standard output: the same $(wc -c <"$build/sample-windows.out") bytes"
else
  status=1
fi

"$wineserver" -k 2>/dev/null || true
echo "windows: $passed passed, $failed failed, $skipped skipped"
echo "== Windows build and tests took $((SECONDS - started)) s"
exit $status
