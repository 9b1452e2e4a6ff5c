#!/usr/bin/env bash
# Builds everything and runs every test: the C++ suites twice (plain, then under
# AddressSanitizer and UndefinedBehaviorSanitizer), the fuzz targets for a bounded time,
# then the Python suite.
# CMake, Ninja and the Python that the tests run come from the virtual environment build/tools.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
source scripts/python-tools.sh
ensure_python_tools
export PATH="$PWD/$python_tools/bin:$PATH"
python="-DPython3_EXECUTABLE=$PWD/$python_tools/bin/python"

stage() { echo "=== $1 (${SECONDS} s since the start)"; }

stage "release build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release "$python"
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

stage "sanitizer build and tests"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARNEL_SANITIZE=ON "$python"
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

stage "fuzz targets"
bash scripts/fuzz.sh

stage "Python suite"
bash scripts/python-tests.sh
stage "all passed"
