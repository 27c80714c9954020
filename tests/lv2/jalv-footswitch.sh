#!/usr/bin/env bash
# The pedal's footswitch in a real host, as a user meets it: the plug-ins installed for a user
# (into a home folder of the test's own) and jalv.gtk3 started with nothing but the URI. Under
# Xvfb, a click on the footswitch in the embedded editor bypasses the effect through the enabled
# port (the output becomes the input, the host saves enabled = 0, the LED goes dark); a second
# click brings the chorus and the LED back. Usage: jalv-footswitch.sh BUILD URI
set -euo pipefail
source "$(dirname "$0")/lv2-test-lib.sh"
export HOME="$work/home"
cmake --install "$1" --component user >"$work/install.log" 2>&1 ||
  fail "install: $(cat "$work/install.log")"
# Where lilv looks by default, ~/.lv2 first.
unset LV2_PATH
uri=$2
cd "$work"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
start_xvfb
start_jack

start_client jack_simple_client:output1 simple.log /dev/null jack_simple_client
start_client dut:out_l jalv.log /dev/null jalv.gtk3 --jack-name dut "$uri"
jalv_pid=$client_pid
connect_ports jack_simple_client:output1 dut:in_l
connect_ports jack_simple_client:output1 dut:in_r

editor=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quavelle Editor$' | head -1) ||
  fail "no editor window: $(cat jalv.log)"
top=$(xdotool search --name '^Quavelle Chorus$' | head -1)

# Channel 1 the sine, channel 2 the plug-in's left output.
record() {
  timeout 20 jack_rec -f "$1" -d 1 -b 32 jack_simple_client:output1 dut:out_l >/dev/null 2>&1 ||
    fail "jack_rec failed"
}

# The LED's lens at 1x: (200, 310) in the panel, y up, is row 330 in X.
led_level() {
  sleep 0.3
  import -window "$editor" "$1.png"
  convert "$1.png" -colorspace gray -format '%[fx:int(255 * p{200,330})]' info:
}

# The footswitch's face, (200, 190) in the panel.
click_footswitch() {
  xdotool mousemove --window "$editor" 200 450 click 1
  sleep 0.5
}

lit=$(led_level running)
record running.wav
click_footswitch
dark=$(led_level bypassed)
record bypassed.wav
enabled=$(jalv_saved_value "$top" bypassed enabled)
click_footswitch
relit=$(led_level again)
record again.wav
enabled_again=$(jalv_saved_value "$top" again enabled)
kill -0 "$jalv_pid" 2>/dev/null || fail "jalv died: $(cat jalv.log)"

running=$(difference_rms running.wav 1 2)
bypassed=$(difference_rms bypassed.wav 1 2)
again=$(difference_rms again.wav 1 2)
holds "$enabled" '==' 0 || fail "saved enabled after the click: '$enabled'"
holds "$enabled_again" '==' 1 || fail "saved enabled after the second click: '$enabled_again'"
# Bypassed, the output is the input; running, the chorus is mixed in.
holds "$bypassed" '<' 1e-6 || fail "bypassed, the output differs from the input (RMS $bypassed)"
holds "$running" '>' 0.01 && holds "$again" '>' 0.01 ||
  fail "running, the output is the input (RMS $running, then $again)"
[ "$dark" -lt $((lit - 60)) ] && [ "$relit" -eq "$lit" ] ||
  fail "LED levels running, bypassed, again: $lit, $dark, $relit"
echo "footswitch: bypassed the effect in jalv.gtk3 (difference RMS $running -> $bypassed ->" \
  "$again; enabled $enabled -> $enabled_again; LED $lit -> $dark -> $relit)"
