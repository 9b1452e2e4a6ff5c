#!/usr/bin/env bash
# Builds every libFuzzer target with clang 16 (AddressSanitizer + UndefinedBehaviorSanitizer) and
# runs each for a bounded time on a copy of its seed corpus. A crash, a sanitizer report, an
# input slower than 3 s, a resident size over 512 MiB or an allocation over 256 MiB fails the
# run. FUZZ_SECONDS sets the time per target (default 60); the mutations follow a fixed random
# seed, FUZZ_SEED (default 1), so that a run can be repeated.
set -euo pipefail
cd "$(dirname "$0")/.."
# CMake and Ninja from the virtual environment build/tools.
source scripts/python-tools.sh
ensure_python_tools
export PATH="$PWD/$python_tools/bin:$PATH"
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}
# A small quarantine of freed memory, so that the resident limit measures the targets' own
# memory rather than up to 256 MiB of freed blocks that AddressSanitizer holds back.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
build=build/fuzz

CC=clang-16 CXX=clang++-16 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARNEL_FUZZ=ON
cmake --build "$build" -j "$(nproc)"

mapfile -t fuzzers < <(find "$build" -type f -perm -u+x -name '*_fuzz_*' | sort)
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  target=${name#*_fuzz_}
  seeds=$(find . -path ./build -prune -o -type d -path "*/fuzz/corpus/$target" -print | head -n 1)
  work="$build/corpus/$name"
  rm -rf "$work"
  mkdir -p "$work"
  [ -n "$seeds" ] && cp -r "$seeds"/. "$work"/
  echo "=== $name for ${seconds}s (seeds: ${seeds:-none})"
  status=0
  "$fuzzer" "$work" -seed="$seed" -max_total_time="$seconds" -timeout=3 -rss_limit_mb=512 \
    -malloc_limit_mb=256 \
    -print_final_stats=1 -artifact_prefix="$build/$name-" > "$build/$name.log" 2>&1 || status=$?
  tail -n 25 "$build/$name.log"
  if [ "$status" -ne 0 ]; then
    echo "$name failed (exit $status)" >&2
    exit 1
  fi
done
echo "fuzz targets passed: ${#fuzzers[@]}"
