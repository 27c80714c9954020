#!/usr/bin/env bash
# Offline hosts against the component: lv2apply (one frame per run), lv2proc (fixed blocks) and
# ffmpeg's lv2 filter (blocks of varying length) render a 32-bit float file with set controls
# to the same bits as `quavelle render` of the same file and settings; the mono-in plug-in's
# left output equals the component's mono render. Usage: offline.sh QUAVELLE BUNDLE URI_BASE
set -euo pipefail
source "$(dirname "$0")/lv2-test-lib.sh"
quavelle=$1
install_bundle "$2"
base=$3
cd "$work"

# Controls away from their defaults, each host's way of writing them.
"$quavelle" render stereo.wav --bits 32f --stereo >/dev/null
sox -V1 stereo.wav mono.wav remix 1
params=(rate=3.5 depth=0.8 random=0.7 mix=0.65 spread=0.9 feedback=0.4)
quavelle_args=() lv2apply_args=() lv2proc_args=() ffmpeg_controls=()
for p in "${params[@]}"; do
  quavelle_args+=(--param "$p")
  lv2apply_args+=(-c "${p%=*}" "${p#*=}")
  lv2proc_args+=(-c "${p%=*}:${p#*=}")
  ffmpeg_controls+=("$p")
done

check_same() {
  raw_samples "$1" expected.raw "${3:-}"
  raw_samples "$2" actual.raw "${3:-}"
  [ -s expected.raw ] || fail "$1 holds no samples"
  cmp -s expected.raw actual.raw || fail "$2 differs from $1"
}

"$quavelle" render stereo.wav component.wav --bits 32f "${quavelle_args[@]}" >/dev/null
lv2apply -i stereo.wav -o lv2apply.wav "${lv2apply_args[@]}" "$base/stereo"
check_same component.wav lv2apply.wav
lv2proc -n 256 "${lv2proc_args[@]}" -i stereo.wav -o lv2proc.wav "$base/stereo" >lv2proc.log 2>&1 ||
  fail "lv2proc: $(cat lv2proc.log)"
check_same component.wav lv2proc.wav
filter="lv2=p='${base//:/\\:}/stereo':c=$(IFS='|'; echo "${ffmpeg_controls[*]}")"
ffmpeg -nostdin -loglevel warning -y -i stereo.wav -af "$filter" -c:a pcm_f32le ffmpeg.wav \
  >ffmpeg.log 2>&1 || fail "ffmpeg: $(cat ffmpeg.log)"
# ffmpeg only logs a control it does not know.
! grep -qi 'unknown option' ffmpeg.log || fail "ffmpeg: $(cat ffmpeg.log)"
check_same component.wav ffmpeg.wav

"$quavelle" render mono.wav component-mono.wav --bits 32f "${quavelle_args[@]}" >/dev/null
lv2apply -i mono.wav -o lv2apply-mono.wav "${lv2apply_args[@]}" "$base/mono"
[ "$(soxi -c lv2apply-mono.wav 2>/dev/null)" = 2 ] || fail "the mono-in plug-in's output is not stereo"
check_same component-mono.wav lv2apply-mono.wav 1
lv2proc -n 100 "${lv2proc_args[@]}" -i mono.wav -o lv2proc-mono.wav "$base/mono" >lv2proc.log 2>&1 ||
  fail "lv2proc: $(cat lv2proc.log)"
cmp -s <(raw_samples lv2apply-mono.wav /dev/stdout) <(raw_samples lv2proc-mono.wav /dev/stdout) ||
  fail "the mono-in plug-in depends on the block length"

# The controls must have mattered: the defaults give other bits.
"$quavelle" render stereo.wav defaults.wav --bits 32f >/dev/null
raw_samples defaults.wav defaults.raw
raw_samples lv2apply.wav actual.raw
! cmp -s defaults.raw actual.raw || fail "the set controls changed nothing"
echo "offline: lv2apply, lv2proc and ffmpeg give the component's bits, stereo and mono in"
