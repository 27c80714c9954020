#!/usr/bin/env bash
# The main job on its built-in default: builds the plug-in and the host, renders the demo
# chord through the plug-in and draws the editor in both modes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default --target quavelle quavelle_bundle

mkdir -p out
quavelle=build/host/quavelle
"$quavelle" render out/demo.wav
"$quavelle" editor --png out/editor-basic.png
"$quavelle" editor --advanced --png out/editor-advanced.png
echo "wrote out/demo.wav, out/editor-basic.png and out/editor-advanced.png"
