#!/usr/bin/env bash
# The editor in a real host: under Xvfb, jalv.gtk3 picks the plug-in's own UI and embeds it; its
# window shows what `quavelle editor --png` draws; a click on ADVANCED shows the six small
# knobs; a drag on MIX changes the output and the value the host saves; a double click puts it
# back to its default. Usage: jalv-editor.sh QUAVELLE BUNDLE URI UI_URI
set -euo pipefail
source "$(dirname "$0")/lv2-test-lib.sh"
quavelle=$1
install_bundle "$2"
uri=$3
ui_uri=$4
cd "$work"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
start_xvfb
start_jack

start_client jack_simple_client:output1 simple.log /dev/null jack_simple_client
start_client dut:out_l jalv.log /dev/null jalv.gtk3 --jack-name dut -c mix=0 "$uri"
jalv_pid=$client_pid
connect_ports jack_simple_client:output1 dut:in_l
connect_ports jack_simple_client:output1 dut:in_r

editor=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quavelle Editor$' | head -1) ||
  fail "no editor window: $(cat jalv.log)"
grep -qx "UI: *$ui_uri" jalv.log || fail "jalv did not choose the plug-in's own UI: $(cat jalv.log)"
top=$(xdotool search --name '^Quavelle Chorus$' | head -1)

# The window against the component's picture at 1x, over the grey the window shows behind the
# panel's rounded corners. Both come from the same renderer; the bound allows for the one
# level of rounding that flattening a transparent picture may add.
matches_picture() {
  sleep 0.5
  import -window "$editor" "$1.png"
  "$quavelle" editor --scale 1 "${@:2}" --png "$1-expected.png" >/dev/null
  convert "$1-expected.png" -background 'rgb(51,51,51)' -flatten "$1-flat.png"
  local differing
  differing=$(compare -metric AE -fuzz 1% "$1.png" "$1-flat.png" null: 2>&1) || true
  [ "$differing" = 0 ] || fail "$1: $differing pixels differ from the component's picture"
}
matches_picture basic --set mix=0

record() {
  timeout 20 jack_rec -f "$1" -d 1 -b 32 jack_simple_client:output1 dut:out_l >/dev/null 2>&1 ||
    fail "jack_rec failed"
}

# Points of the 400 x 640 panel at 1x: y counts down from the top in X.
xdotool mousemove --window "$editor" 200 620 click 1
matches_picture advanced --advanced --set mix=0

record before.wav
# MIX's body is centred at (100, 415) in the panel; 60 points up is +0.3.
xdotool mousemove --window "$editor" 100 225 mousedown 1
for step in $(seq 1 6); do
  xdotool mousemove --window "$editor" 100 $((225 - 10 * step))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.5
record after.wav
before=$(difference_rms before.wav 1 2)
after=$(difference_rms after.wav 1 2)
holds "$after" '>' "$before * 4" || fail "the drag on MIX left the output as it was ($before -> $after)"
dragged=$(jalv_saved_value "$top" dragged mix)
holds "$dragged" '>' 0.29 && holds "$dragged" '<' 0.31 || fail "saved mix after the drag: $dragged"

xdotool mousemove --window "$editor" 100 225 click --repeat 2 --delay 80 1
sleep 0.5
reset=$(jalv_saved_value "$top" reset mix)
holds "$reset" '==' 0.5 || fail "saved mix after the double click: $reset"
kill -0 "$jalv_pid" 2>/dev/null || fail "jalv died: $(cat jalv.log)"
echo "editor: embedded in jalv.gtk3, pictures match; MIX dragged to $dragged and reset to $reset"
