#!/usr/bin/env bash
# A DAW, headless: Ardour's session engine on its dummy backend builds a session with a
# generator and the plug-in on a track, sets Mix, saves and exports. The export is not silent
# and the saved session holds the value. Ardour's plug-in list shows the plug-in by its maker,
# as a chorus, with its four presets, and offers every control but Advanced for automation.
# Usage: ardour.sh BUNDLE URI
set -euo pipefail
source "$(dirname "$0")/lv2-test-lib.sh"
source "$(dirname "$0")/ardour-teardown.sh"
install_bundle "$1"
# The generator is a packaged plug-in.
export LV2_PATH="$LV2_PATH:/usr/lib/lv2" PLUGIN_URI=$2 SESSION_DIR="$work/session"
# Ardour's configuration and caches of the test's own: two sessions side by side must not write
# one file, and the user's are not the suite's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
cd "$work"

run_ardour_session "$here/ardour-export.lua"
[ -s session/export.wav ] || fail "no export file"
peak=$(sox -V1 session/export.wav -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
holds "$peak" '>' 0.01 || fail "the export is silent (peak $peak)"
grep -q "$PLUGIN_URI" session/*.ardour || fail "the session does not hold the plug-in"
grep -qE '<Port symbol="mix" value="0\.80000' session/*.ardour ||
  fail "the session does not hold Mix 0.8: $(grep -o '<Port symbol="[a-z]*" value="[^"]*"' session/*.ardour)"
listed=$(sed -n 's/^listed: //p' ardour.log)
[[ "$listed" == "Quavelle Chorus"*" | The Quavelle authors | Chorus Plugin | "* ]] ||
  fail "Ardour lists the plug-in as: '$listed'"
presets=${listed##* | }
[ "$(echo "$presets" | tr ',' '\n' | wc -l)" -eq 4 ] || fail "Ardour lists the presets '$presets'"
# Port 6, Advanced, is pprops:notAutomatic; the enabled port is Ardour's own bypass.
automatable=$(sed -n 's/^automatable: //p' ardour.log)
[ "$automatable" = "0 1 2 3 4 5 7" ] || fail "Ardour offers ports '$automatable' for automation"
echo "ardour: exported with peak $peak; the session holds Mix 0.8; listed as $listed"
