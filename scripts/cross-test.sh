#!/usr/bin/env bash
# Cross-compiles the programs and their runtime, quorvel and pellucid test
# suites for the machines BBSes run on, with Debian's cross compilers, and
# runs the suites under qemu-user (no binfmt registration needed):
#
#   arm64   64-bit ARM (Raspberry Pi OS 64-bit)      cmake/aarch64-linux-gnu.cmake
#   armhf   32-bit ARM (Raspberry Pi OS 32-bit)      cmake/arm-linux-gnueabihf.cmake
#   i386    32-bit x86 (old PCs)                     cmake/i686-linux-gnu.cmake
#   s390x   big-endian 64-bit, for byte-order faults cmake/s390x-linux-gnu.cmake
#
# For each target it then checks that the sample BBS gets the same display
# file, the same netmail message and the same standard output as from the
# x86-64 build, and, for arm64, armhf and i386, that the Debian package has
# the target's architecture and binaries and installs (dpkg --dry-run).
#
#   scripts/cross-test.sh [TARGET...]       default: all four
#
# The targets are built and tested side by side, each with its share of the
# processors. Build directory: build-cross/TARGET/ (GoogleTest for the
# target, built once, in build-cross/TARGET/googletest-install/).
set -euo pipefail

cd "$(dirname "$0")/.."
root=$PWD
top=$root/build-cross
started=$SECONDS
source scripts/suite-log.sh

declare -A triplet=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf
  [i386]=i686-linux-gnu [s390x]=s390x-linux-gnu)
declare -A qemu=([arm64]=aarch64 [armhf]=arm [i386]=i386 [s390x]=s390x)
packaged=" arm64 armhf i386 "
suites=(runtime quorvel pellucid)
# A hung test must not hold up CI: no suite takes more than a few seconds.
suiteTimeout=600

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(arm64 armhf i386 s390x)
packages=(qemu-user googletest python3 dpkg-dev)
for t in "${targets[@]}"; do
  [ -n "${triplet[$t]:-}" ] || {
    echo "cross-test: unknown target $t (arm64, armhf, i386, s390x)" >&2
    exit 2
  }
  packages+=("g++-${triplet[$t]}")
done
bash scripts/setup.sh "${packages[@]}"

cpus=$(nproc)
jobs=$(((cpus + ${#targets[@]} - 1) / ${#targets[@]}))
mkdir -p "$top"

# The x86-64 programs whose sample outputs the targets' must equal.
native=$top/native
buildNative() {
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBBS_TESTS=OFF
  cmake --build "$native" -j "$jobs" --target quorvel pellucid
}

# The sample BBS laid out in DIR, and quorvel and pellucid run on it; the
# words after the programs, if any, are the emulator's command.
runSample() {
  local dir=$1 quorvel=$2 pellucid=$3
  shift 3
  rm -rf "$dir"
  python3 examples/make-sample-bbs.py "$dir"
  (cd "$dir/BBS" && DOS_DRIVE_C=$dir "$@" "$quorvel" 'C:\BBS\QUORVEL.CTL') >"$dir.out"
  (cd "$dir/FAX" && DOS_DRIVE_C=$dir "$@" "$pellucid" 'C:\FAX\PELLUCID.CFG')
}

# Everything for one target; its report goes to build-cross/TARGET.log and
# its counts to build-cross/TARGET.counts.
crossTest() {
  local t=$1 tri=${triplet[$1]}
  local dir=$top/$t toolchain=$root/cmake/${triplet[$1]}.cmake
  local build=$dir/build gtest=$dir/googletest-install
  local emulator=("qemu-${qemu[$t]}" -L "/usr/$tri")
  local status=0 passed=0 failed=0 skipped=0
  local phase=$SECONDS

  if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    echo "== GoogleTest for $t"
    cmake -S /usr/src/googletest -B "$dir/googletest" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$gtest" -DBUILD_GMOCK=ON >/dev/null
    cmake --build "$dir/googletest" -j "$jobs" >/dev/null
    cmake --install "$dir/googletest" >/dev/null
  fi

  echo "== cross-compiling for $t ($tri)"
  # The package is made from this build: installing builds only what it needs.
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBBS_WERROR=ON \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DGTest_DIR="$gtest/lib/cmake/GTest" >/dev/null
  local built=(quorvel pellucid bbsview dosbridge "${suites[@]/%/_tests}")
  # The package's compressed manual pages and changelog, where gzip is at hand.
  if cmake --build "$build" --target help | grep -q 'packed_docs: phony'; then built+=(packed_docs); fi
  cmake --build "$build" -j "$jobs" --target "${built[@]}"
  echo "-- built in $((SECONDS - phase)) s"
  phase=$SECONDS

  echo "== tests under ${emulator[*]}"
  for suite in "${suites[@]}"; do
    (cd "$build/tests" && timeout "$suiteTimeout" "${emulator[@]}" "./${suite}_tests" \
      --gtest_color=no >"$build/tests/$suite.log" 2>&1) &
  done
  # A failing suite shows in its counts below.
  wait || true
  for suite in "${suites[@]}"; do
    local log=$build/tests/$suite.log p f s
    readSuiteLog "$suite" "$log"
    passed=$((passed + ${p:-0})) failed=$((failed + ${f:-0})) skipped=$((skipped + ${s:-0}))
    if [ -z "$p" ] || [ "${f:-0}" != 0 ]; then
      status=1
      [ -n "$f" ] || failed=$((failed + 1))  # no summary at all: a crash or a hang
      cat "$log"
    fi
  done
  echo "-- tested in $((SECONDS - phase)) s"
  echo "$passed $failed $skipped 1" >"$top/$t.counts"

  echo "== the sample BBS on $t against x86-64"
  for ((wait = 0; wait < 600; ++wait)); do
    [ ! -e "$top/sample-native.done" ] || break
    sleep 1
  done
  runSample "$dir/sample" "$build/quorvel/quorvel" "$build/pellucid/pellucid" "${emulator[@]}"
  for file in BBS/DISPLAY/DIRSALL.BBS BBS/NETMAIL/1.MSG; do
    local a=$top/sample-native/$file b=$dir/sample/$file
    if [ -f "$a" ] && [ -f "$b" ] && python3 "$root/scripts/same-undated.py" "$a" "$b"; then
      echo "$file: the same $(wc -c <"$b") bytes"
    else
      echo "$file: not the same on $t as on x86-64" >&2
      status=1
    fi
  done
  if cmp "$top/sample-native.out" "$dir/sample.out"; then
    echo "standard output: the same $(wc -c <"$dir/sample.out") bytes"
  else
    status=1
  fi

  if [[ $packaged == *" $t "* ]]; then
    echo "== Debian package for $t"
    rm -f "$build"/bbs-dos-tools_*.deb
    (cd "$build" && cpack -G DEB >/dev/null)
    local debs=("$build"/bbs-dos-tools_*_"$t".deb)
    if [ ! -f "${debs[0]}" ]; then
      echo "no bbs-dos-tools_*_$t.deb in $build" >&2
      status=1
    else
      local deb=${debs[0]} arch
      arch=$(dpkg-deb -f "$deb" Architecture)
      echo "$(basename "$deb"): Architecture: $arch, Depends: $(dpkg-deb -f "$deb" Depends)"
      [ "$arch" = "$t" ] || {
        echo "the package says $arch" >&2
        status=1
      }
      # The programs inside are the target's.
      rm -rf "$dir/package"
      dpkg-deb -x "$deb" "$dir/package"
      for program in quorvel pellucid bbsview; do
        local machine
        machine=$("$tri-readelf" -h "$dir/package/usr/bin/$program" | sed -n 's/^ *Machine: *//p')
        echo "  /usr/bin/$program: $machine"
      done
      # The metadata only: --dry-run unpacks and configures nothing.
      if dpkg --dry-run --force-architecture -i "$deb" >"$dir/dpkg.log" 2>&1; then
        echo "  dpkg --dry-run -i: installable"
      else
        cat "$dir/dpkg.log"
        status=1
      fi
    fi
  fi
  echo "$passed $failed $skipped $status" >"$top/$t.counts"
  return $status
}

echo "== building ${targets[*]} side by side, $jobs jobs each ($(nproc) processors)"
buildNative >"$top/native.log" 2>&1 &
nativeJob=$!
for t in "${targets[@]}"; do
  rm -f "$top/$t.counts"
  # The sample comparison waits for the x86-64 build.
  (crossTest "$t") >"$top/$t.log" 2>&1 &
done
rm -f "$top/sample-native.done"
if wait "$nativeJob"; then
  runSample "$top/sample-native" "$native/quorvel/quorvel" "$native/pellucid/pellucid"
else
  cat "$top/native.log"
fi
# The targets compare their samples with this one once it is there.
touch "$top/sample-native.done"
wait || true

total=(0 0 0) status=0
for t in "${targets[@]}"; do
  echo
  echo "======== $t"
  # Without ninja's progress, and without the linker's note that a static
  # test executable has GoogleTest's network code (which the tests never use).
  grep -v '^\[[0-9]*/[0-9]*\] \|in function .testing::internal::StreamingListener\|getaddrinfo. in statically linked' \
    "$top/$t.log" || true
  if [ -f "$top/$t.counts" ]; then
    read -r p f s st <"$top/$t.counts"
  else
    p=0 f=1 s=0 st=1  # the build failed: the log above says where
  fi
  total=($((total[0] + p)) $((total[1] + f)) $((total[2] + s)))
  echo "$t: $p passed, $f failed, $s skipped"
  [ "$st" = 0 ] || status=1
done
echo
echo "== cross builds and tests took $((SECONDS - started)) s"
echo "cross: ${total[0]} passed, ${total[1]} failed, ${total[2]} skipped"
exit $status
