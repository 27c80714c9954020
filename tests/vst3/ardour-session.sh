#!/usr/bin/env bash
# A DAW, headless: Ardour's session engine on its dummy backend, in a home folder of its own,
# finds the plug-in in ~/.vst3 through the cache of Ardour's VST3 scanner (the session reads
# only the cache), builds a session with a generator and the plug-in on a track, sets Mix,
# saves and exports. The export went through the chorus (the generator's channels are the
# same, the chorus's differ), and the saved session holds the plug-in, Mix 0.8 and the
# controller's state in the core's format. Ardour lists the plug-in by its maker and category
# with its ports, and offers the table's parameters but Advanced (not automatable) and the
# bypass. Usage: ardour-session.sh BUNDLE UID NAME INPUTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lv2/ardour-teardown.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/quavelle-vst3-ardour-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export SESSION_DIR="$work/session" PLUGIN_ID=$2
mkdir -p "$HOME/.vst3"
cp -r "$1" "$HOME/.vst3/"
bundle="$HOME/.vst3/$(basename "$1")"
# Ardour takes a cache for valid only when the module is older than it by a whole second; a
# bundle copied and scanned within one second would not be found.
touch -d '-1 minute' "$bundle/Contents/$(uname -m)-linux/Quavelle.so"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner "$bundle" >"$work/scan.log" 2>&1 ||
  fail "the scanner: $(cat "$work/scan.log")"
cd "$work"

run_ardour_session "$here/ardour-session.lua"
listed=$(sed -n 's/^listed: //p' ardour.log)
[ "$listed" = "$3 | The Quavelle authors | Fx|Modulation | $4 in, 2 out" ] ||
  fail "Ardour lists the plug-in as: '$listed'"
parameters=$(sed -n 's/^parameters: //p' ardour.log)
[ "$parameters" = "Rate, Depth, Random, Mix, Spread, Feedback, Bypass" ] ||
  fail "Ardour offers the parameters '$parameters'"

[ -s session/export.wav ] || fail "no export file"
level() {
  sox -V1 session/export.wav -n "$@" stat 2>&1 | sed -n 's/^RMS  *amplitude: *//p'
}
rms=$(level remix 1)
difference=$(level remix 1,2v-1)
awk -v r="$rms" -v d="$difference" 'BEGIN { exit !(r > 0.005 && d > 0.1 * r) }' ||
  fail "the export is not the chorus's (RMS $rms, left minus right $difference)"
grep -q "type=\"vst3\" unique-id=\"$PLUGIN_ID\"" session/*.ardour ||
  fail "the session does not hold the plug-in"
grep -qE '<Port id="3" value="0\.80000' session/*.ardour ||
  fail "the session does not hold Mix 0.8: $(grep -o '<Port id="[0-9]*" value="[^"]*"' session/*.ardour)"
chunk=$(sed -n 's/.*<chunk>\(.*\)<\/chunk>.*/\1/p' session/*.ardour | head -1)
echo "$chunk" | base64 -d | grep -aq 'mix=0.800000012' ||
  fail "the saved state does not hold Mix 0.8: $(echo "$chunk" | base64 -d | tr -c '[:print:]\n' .)"
echo "ardour: $3 listed as '$listed', exported (RMS $rms, left minus right $difference), Mix 0.8 saved"
