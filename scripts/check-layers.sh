#!/usr/bin/env bash
# Fails when a folder includes a header of a folder that comes later in the build order (a lower
# layer reaching up): each folder may use only itself and the folders before it.
set -euo pipefail
cd "$(dirname "$0")/.."

# The build order, as the top-level CMakeLists.txt adds the folders.
read -ra order < <(sed -n 's/^foreach(folder \(.*\))$/\1/p' CMakeLists.txt | head -1)
status=0
for ((i = 0; i < ${#order[@]}; i++)); do
  folder=${order[i]}
  for later in "${order[@]:i+1}"; do
    if grep -rnE "#include \"$later/" "$folder" --include='*.c' --include='*.cpp' --include='*.h' \
        --include='*.in'; then
      echo "layers: $folder/ includes $later/, which comes after it" >&2
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "layers: ${#order[@]} folders include only themselves and earlier ones"
exit $status
