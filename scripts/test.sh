#!/usr/bin/env bash
# Builds the project and runs every test (build directory: build/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh libgtest-dev crashmail strace dosbox
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBBS_WERROR=ON -DBBS_TESTS=ON
cmake --build build
bash scripts/ctest.sh build -j "$(nproc)"
