#!/usr/bin/env bash
# Checks the format, then builds everything and runs the whole suite: the normal build, then
# AddressSanitizer + UndefinedBehaviorSanitizer, then the thread-crossing tests under
# ThreadSanitizer and short fuzzing runs, then the engine's tests cross-built for 64-bit Arm
# under emulation, and last the Debian package of the normal build, installed, used and
# removed, in a stage of its own so that no other test sees the installed copy.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
scripts/check-layers.sh

run_preset() {
  echo "== $1 =="
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1"
}

run_preset default
run_preset sanitize
run_preset tsan
run_preset fuzz
echo "== aarch64 =="
scripts/test-aarch64.sh
echo "== package =="
start=$SECONDS
sh build/tests/package/package-test
echo "package stage: $((SECONDS - start)) s"
