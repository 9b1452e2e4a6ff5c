#!/usr/bin/env bash
# Builds everything and runs every test: the C++ suites twice (plain, then under
# AddressSanitizer and UndefinedBehaviorSanitizer), the fuzz targets for a bounded time,
# then the Python suite.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARNEL_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

bash scripts/fuzz.sh

if [ -f scripts/python-tests.sh ]; then
  bash scripts/python-tests.sh
fi
