#!/usr/bin/env bash
# Makes the Debian package quavelle_<version>_<architecture>.deb: the plug-ins under
# /usr/lib/lv2, /usr/lib/clap and /usr/lib/vst3, the quavelle command in /usr/bin with its Audio Unit and runtime library in
# /usr/lib/quavelle, the man page and the licence; binaries stripped, Depends worked out from
# them. Builds its own release build; given a build folder instead, packages what that holds.
# Usage: scripts/package.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
if [ $# -eq 0 ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release
  build=build-release
else
  build=$1
  [ -f "$build/CPackConfig.cmake" ] || { echo "package: $build is not a configured build" >&2; exit 1; }
fi
rm -rf "$build/package"
(cd "$build" && cpack --config CPackConfig.cmake >cpack.log 2>&1) ||
  { echo "package: cpack failed: $(tail -5 "$build/cpack.log")" >&2; exit 1; }
deb=$(ls "$build"/package/*.deb)
echo "wrote $deb"
