#!/usr/bin/env bash
# Builds the plug-ins and installs them for the user, into the folders each format's hosts
# search (~/.lv2 ...), or under a prefix (PREFIX/lib/lv2 ...); or removes what it installed.
# Usage: scripts/install.sh [--prefix DIR] [--uninstall]
set -euo pipefail
usage="usage: scripts/install.sh [--prefix DIR] [--uninstall]"
prefix=""
uninstall=false
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix)
      [ $# -ge 2 ] && [ -n "$2" ] || { echo "install: --prefix needs a folder; $usage" >&2; exit 2; }
      prefix=$2
      shift 2
      ;;
    --uninstall) uninstall=true; shift ;;
    -h | --help) echo "$usage"; exit 0 ;;
    *) echo "install: unknown argument '$1'; $usage" >&2; exit 2 ;;
  esac
done
# The folder as the caller means it, before this script changes its own.
[ -z "$prefix" ] || prefix=$(realpath -m -- "$prefix")
cd "$(dirname "$0")/.."

if $uninstall; then
  if [ -n "$prefix" ]; then
    exec cmake -DPREFIX="$prefix" -P cmake/Uninstall.cmake
  fi
  exec cmake -P cmake/Uninstall.cmake
fi

scripts/setup.sh build
cmake --preset release >/dev/null
cmake --build --preset release --target quavelle_plugins
if [ -n "$prefix" ]; then
  cmake --install build-release --component plugins --prefix "$prefix" --strip
else
  cmake --install build-release --component user --strip
fi
