#!/usr/bin/env bash
# Cross-builds the engine and its tests for 64-bit Arm and runs them under qemu user emulation:
# the NEON renderers (and the emulated 128-bit ones) against the reference, as on x86.
# Usage: scripts/test-aarch64.sh [extra GoogleTest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-aarch64
cmake -S tests/dsp/aarch64 -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" >/dev/null
cmake --build "$build"

# The suite in parallel shards, one a core, each shard one emulated process.
shards=$(nproc)
pids=()
for ((i = 0; i < shards; i++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
    qemu-aarch64-static -L /usr/aarch64-linux-gnu "$build/tests/dsp/dsp_tests" --gtest_brief=1 "$@" \
    >"$build/shard-$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((i = 0; i < shards; i++)); do
  if ! wait "${pids[$i]}"; then
    failed=1
    cat "$build/shard-$i.log"
  fi
done
passed=$(cat "$build"/shard-*.log | awk '/^\[  PASSED  \]/ { n += $4 } END { print n + 0 }')
echo "aarch64 (qemu): ${passed:-0} engine tests passed in $shards shards"
exit $failed
