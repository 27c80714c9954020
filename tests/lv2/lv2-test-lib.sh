# Shared by the LV2 host tests: a private copy of the bundle, and an X server and a JACK server
# of the test's own, so tests can run side by side. Sourced; the caller sets -euo pipefail.

# Everything the test made goes when it ends, and so does every process it started.
# The folder of the test scripts, whatever the working folder becomes.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quavelle-lv2-XXXXXX")
started=()
cleanup() {
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill "${started[i]}" 2>/dev/null || true
    wait "${started[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Copying the folder is installing it: hosts see only this copy.
install_bundle() {
  mkdir -p "$work/lv2"
  cp -r "$1" "$work/lv2/"
  export LV2_PATH="$work/lv2"
}

# An Xvfb on a display number the server picks itself; sets DISPLAY.
start_xvfb() {
  local fifo="$work/display"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset 3>"$fifo" \
    >"$work/xvfb.log" 2>&1 &
  started+=($!)
  local number
  read -r -t 20 number <"$fifo" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$number"
}

# A JACK server on the dummy backend under a name of this test's own.
start_jack() {
  export JACK_DEFAULT_SERVER="quavelle-$$-$RANDOM" JACK_NO_START_SERVER=1
  # One server starts at a time: two starting together can leave one that answers but takes no
  # clients. The lock goes when the server runs (or when this test ends).
  local lock
  exec {lock}>"${TMPDIR:-/tmp}/quavelle-jack-start.lock"
  flock "$lock"
  # Not inherited, or the server would hold the lock for as long as it runs.
  jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 {lock}>&- &
  started+=($!)
  # Asked until it answers: jack_wait -w gives up when it looks while another server is starting.
  for _ in $(seq 200); do
    if [ "$(jack_wait -c 2>/dev/null)" = running ]; then
      exec {lock}>&-
      return 0
    fi
    sleep 0.1
  done
  fail "jackd did not start: $(cat "$work/jackd.log")"
}

# Starts a JACK client, its input from STDIN and its output in LOG, and waits until it has PORT;
# sets client_pid. On a loaded machine a client now and then fails to open while the server
# runs on: one that exits before its port appears is started again.
start_client() {
  local port=$1 log=$2 input=$3
  shift 3
  for _ in 1 2 3 4 5; do
    "$@" <"$input" >"$log" 2>&1 &
    client_pid=$!
    started+=($client_pid)
    for _ in $(seq 100); do
      jack_lsp 2>/dev/null | grep -qx "$port" && return 0
      kill -0 "$client_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$client_pid" 2>/dev/null && break
  done
  fail "no JACK port $port from $1: $(tail -5 "$log"); the server: $(tail -5 "$work/jackd.log")"
}

# Connects two JACK ports. On a loaded machine a client now and then fails to open while the
# server runs on, so the connection is asked for again before the test gives up.
connect_ports() {
  for _ in $(seq 50); do
    jack_connect "$1" "$2" 2>"$work/connect.err" && return 0
    jack_lsp -c 2>/dev/null | grep -A9 -x "$1" | grep -qx "   $2" && return 0
    sleep 0.1
  done
  fail "could not connect $1 to $2: $(cat "$work/connect.err"); the server: $(tail -5 "$work/jackd.log")"
}

# The RMS level of (b - a) over channels a and b of a recording, as sox prints it.
difference_rms() {
  sox -V1 "$1" -n remix "$2,$3v-1" stat 2>&1 | sed -n 's/^RMS *amplitude: *//p'
}

# awk as the judge of a numeric condition on its arguments, e.g. above "$x" 3 "$y".
holds() {
  awk -v a="$1" -v b="$3" "BEGIN { exit !(a $2 b) }"
}

# Samples of a WAV file as raw 32-bit floats, whatever its header says.
raw_samples() {
  sox -V1 "$1" -t f32 "$2" ${3:+remix $3}
}

# A control's value as jalv.gtk3 saves it: ctrl+s on its window WINDOW opens a Save dialog, the
# state goes into $work/NAME, whose state.ttl holds the controls. Usage: jalv_saved_value
# WINDOW NAME SYMBOL.
jalv_saved_value() {
  xdotool windowfocus "$1"
  xdotool key --window "$1" ctrl+s
  local dialog
  dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Save State$' | head -1)
  xdotool windowfocus "$dialog"
  xdotool type --delay 20 "$work/$2"
  # A Return right after typing is lost.
  sleep 0.7
  xdotool key Return
  for _ in $(seq 50); do
    [ -s "$work/$2/state.ttl" ] && break
    sleep 0.1
  done
  sleep 0.3
  awk -v symbol="\"$3\"" '$1 == "lv2:symbol" && $2 == symbol { getline; print $2 }' \
    "$work/$2/state.ttl"
}
