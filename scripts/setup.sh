#!/usr/bin/env bash
# Installs, with apt-get, what this machine lacks to build the programs
# (cmake, ninja, g++, python3 for the sample's scripts), and the Debian
# packages named as arguments, which each script asks for as it needs them:
# the tests GoogleTest, the sanitizer and fuzzing runs clang, the
# benchmarks Google Benchmark.
#
#   scripts/setup.sh [PACKAGE...]
set -euo pipefail

need=()
have() { command -v "$1" >/dev/null 2>&1; }
have cmake || need+=(cmake)
have ninja || need+=(ninja-build)
have g++ || need+=(g++)
have python3 || need+=(python3)
for pkg in "$@"; do
  case $pkg in
    clang) have clang++ || need+=(clang) ;;
    *) dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg") ;;
  esac
done

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${need[*]} (run as root, or install them)" >&2
  exit 1
fi
echo "setup: installing ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${need[@]}" >/dev/null
