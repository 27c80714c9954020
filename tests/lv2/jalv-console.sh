#!/usr/bin/env bash
# A real-time host: jalv on JACK's dummy backend loads the plug-in, plays a sine through it for
# a few seconds, and a control set from jalv's console changes what it puts out.
# Usage: jalv-console.sh BUNDLE URI INPUT_PORT...
set -euo pipefail
source "$(dirname "$0")/lv2-test-lib.sh"
install_bundle "$1"
uri=$2
shift 2
cd "$work"
start_jack

start_client jack_simple_client:output1 simple.log /dev/null jack_simple_client

# jalv quits when its input closes, so the console is a FIFO held open.
mkfifo console
sleep 600 >console &
started+=($!)
start_client dut:out_l jalv.log console jalv -n dut -c mix=0 "$uri"
jalv_pid=$client_pid
exec 4>console
for input in "$@"; do
  connect_ports jack_simple_client:output1 "dut:$input"
done

# Channel 1 the sine, channel 2 the plug-in's left output; the difference is the chorus.
record() {
  timeout 20 jack_rec -f "$1" -d 2 -b 32 jack_simple_client:output1 dut:out_l >/dev/null 2>&1 ||
    fail "jack_rec failed"
  [ "$(soxi -s "$1" 2>/dev/null)" -ge 90000 ] || fail "$1: too short for 2 s at 48 kHz"
}
record dry.wav
echo "mix = 0.8" >&4
sleep 0.5
record wet.wav
kill -0 "$jalv_pid" 2>/dev/null || fail "jalv died: $(cat jalv.log)"

dry=$(difference_rms dry.wav 1 2)
wet=$(difference_rms wet.wav 1 2)
holds "$wet" '>' "$dry * 4" || fail "mix 0.8 left the output as it was (difference RMS $dry -> $wet)"
echo "jalv: $uri ran 4 s in real time; mix from the console moved the output ($dry -> $wet)"
