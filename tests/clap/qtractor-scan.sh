#!/usr/bin/env bash
# Qtractor's plug-in scanner, headless, loads the binary as Qtractor does and lists both plug-ins
# with their audio ports, their parameters (the table's seven and the bypass) and a GUI. For a
# file it cannot load it prints nothing and exits 0, so its lines are required.
# Usage: qtractor-scan.sh PLUGIN.clap
set -euo pipefail
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
work=$(mktemp -d "${TMPDIR:-/tmp}/quavelle-clap-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -x "$scanner" ] || fail "$scanner is missing: install qtractor (scripts/setup.sh)"

# A copy where hosts look for a user's plug-ins, and a home of the test's own for its settings.
mkdir -p "$work/home/.clap"
cp "$1" "$work/home/.clap/Quavelle.clap"
plugin="$work/home/.clap/Quavelle.clap"
echo "CLAP:$plugin" | HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  QT_QPA_PLATFORM=offscreen timeout 60 "$scanner" >"$work/scan.txt" 2>"$work/scan.log" ||
  fail "the scanner failed: $(cat "$work/scan.log")"
cat "$work/scan.txt"

# CLAP|name|audio-ins:outs|midi-ins:outs|params:outputs|flags|path|index|id
expect() {
  local name=$1 audio=$2 index=$3 line
  line=$(grep -F "CLAP|$name|" "$work/scan.txt") || fail "no line for $name"
  IFS='|' read -r _ _ ports midi params flags path at _ <<<"$line"
  [ "$ports" = "$audio" ] || fail "$name: audio $ports, expected $audio"
  [ "$midi" = "0:0" ] || fail "$name: MIDI $midi"
  [ "$params" = "8:0" ] || fail "$name: parameters $params, expected 8:0"
  [[ ",$flags," == *,GUI,* ]] || fail "$name: no GUI among $flags"
  [ "$path" = "$plugin" ] || fail "$name: path $path"
  [ "$at" = "$index" ] || fail "$name: index $at, expected $index"
}
expect "Quavelle Chorus" 2:2 0
expect "Quavelle Chorus Mono-In" 1:2 1
[ "$(grep -c '^CLAP|' "$work/scan.txt")" = 2 ] || fail "expected two plug-ins"
echo "qtractor scan: both plug-ins, their ports, 8 parameters and a GUI"
