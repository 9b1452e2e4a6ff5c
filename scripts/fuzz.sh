#!/usr/bin/env bash
# Builds every libFuzzer target with clang 16 (AddressSanitizer + UndefinedBehaviorSanitizer) and
# runs each for a bounded time on a copy of its seed corpus. A crash, a sanitizer report, an
# input slower than 3 s, a resident size over 512 MiB or an allocation over 256 MiB fails the
# run. Targets run side by side, one per core. FUZZ_SECONDS sets the time per target (default
# 60); the mutations follow a fixed random seed, FUZZ_SEED (default 1), so that a run can be
# repeated.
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
# One target per core at a time: each is single-threaded, and their logs are shown in order.
run_target() {
  local fuzzer=$1 name target seeds work
  name=$(basename "$fuzzer")
  target=${name#*_fuzz_}
  seeds=$(find . -path ./build -prune -o -type d -path "*/fuzz/corpus/$target" -print | head -n 1)
  work="$build/corpus/$name"
  rm -rf "$work"
  mkdir -p "$work"
  [ -n "$seeds" ] && cp -r "$seeds"/. "$work"/
  echo "seeds: ${seeds:-none}" > "$build/$name.log"
  "$fuzzer" "$work" -seed="$seed" -max_total_time="$seconds" -timeout=3 -rss_limit_mb=512 \
    -malloc_limit_mb=256 \
    -print_final_stats=1 -artifact_prefix="$build/$name-" >> "$build/$name.log" 2>&1
}
slots=$(nproc)
running=0
for fuzzer in "${fuzzers[@]}"; do
  if [ "$running" -ge "$slots" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  ( status=0; run_target "$fuzzer" || status=$?; echo "$status" > "$build/$(basename "$fuzzer").status" ) &
  running=$((running + 1))
done
wait
failed=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  status=$(cat "$build/$name.status")
  echo "=== $name for ${seconds}s"
  tail -n 25 "$build/$name.log"
  if [ "$status" -ne 0 ]; then
    echo "$name failed (exit $status)" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz targets passed: ${#fuzzers[@]}"
