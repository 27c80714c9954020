#!/usr/bin/env bash
# run() time of the LV2 plug-in against packaged chorus plug-ins, with lilv's lv2bench: zero
# input, default controls, 10 s at 48 kHz per run, the best of five runs for each plug-in and
# block size. Installs the peers (as root) if they are missing; the test command never does.
# Usage: bench/lv2-bench.sh [BUNDLE]   (default: build/plugins/lv2/Quavelle.lv2)
set -euo pipefail
cd "$(dirname "$0")/.."
bundle=${1:-build/plugins/lv2/Quavelle.lv2}
[ -d "$bundle" ] || { echo "lv2-bench: no bundle at $bundle; build first" >&2; exit 1; }

peers=(calf-plugins guitarix-lv2 swh-lv2)
missing=()
for p in lilv-utils "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "lv2-bench: missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$bundle" "$work/"
export LV2_PATH="$work:/usr/lib/lv2"

frames=480000
plugins=(
  "Quavelle|https://quavelle.org/lv2/chorus/stereo"
  "Quavelle mono-in|https://quavelle.org/lv2/chorus/mono"
  "Calf Multi Chorus|http://calf.sourceforge.net/plugins/MultiChorus"
  "Guitarix stereo chorus|http://guitarix.sourceforge.net/plugins/gx_chorus_stereo#_chorus_stereo"
  "SWH multivoice chorus|http://plugin.org.uk/swh-plugins/multivoiceChorus"
)

# ns per frame, best of five.
measure() {
  local best=""
  for _ in 1 2 3 4 5; do
    local seconds
    seconds=$(lv2bench -b "$2" -n "$frames" "$1" 2>/dev/null | awk -v uri="$1" '$2 == uri { print $1 }')
    [ -n "$seconds" ] || { echo "lv2-bench: lv2bench could not run $1" >&2; exit 1; }
    best=$(awk -v a="$seconds" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  awk -v s="$best" -v n="$frames" 'BEGIN { printf "%.1f", s * 1e9 / n }'
}

printf '%-24s %10s %10s %10s   %s\n' "plug-in" "b=32" "b=128" "b=512" "(ns/frame; Quavelle stereo / peer)"
declare -A ours
for entry in "${plugins[@]}"; do
  name=${entry%%|*}
  uri=${entry#*|}
  row=() ratios=()
  for block in 32 128 512; do
    ns=$(measure "$uri" "$block")
    row+=("$ns")
    if [ "$name" = Quavelle ]; then
      ours[$block]=$ns
    else
      ratios+=("$(awk -v a="${ours[$block]}" -v b="$ns" 'BEGIN { printf "%.2f", a / b }')")
    fi
  done
  printf '%-24s %10s %10s %10s   %s\n' "$name" "${row[@]}" "${ratios[*]:-}"
done
