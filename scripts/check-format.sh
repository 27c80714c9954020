#!/usr/bin/env bash
# Fails, naming each file, when a C or C++ source does not match the checked-in .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- \
  '*.c' '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
clang-format --dry-run --Werror "${sources[@]}"
echo "format: ${#sources[@]} files match .clang-format"
