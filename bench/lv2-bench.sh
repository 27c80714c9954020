#!/usr/bin/env bash
# run() time of the LV2 plug-in, stereo and mono in, against packaged chorus plug-ins: Calf Multi
# Chorus and Guitarix's stereo chorus (LV2), TAP Chorus/Flanger (LADSPA) and SWH's multivoice
# chorus (LV2). The bench's own timer (bench/plugin/) runs them all in one process with the same
# measuring loop, on the same music-like input in a buffer per port, at 1 to 2048 frames a call,
# pinned to one core, in rounds whose order of plug-ins rotates, and prints Markdown tables of
# each cell's best round. Run as root it installs the peers and what the timer builds against;
# otherwise it prints the apt-get line. It builds the bundle and the timer in build/.
# Usage: bench/lv2-bench.sh [--core N] [BUNDLE]   (defaults: the last core this shell may use;
#        the bundle the build makes, build/plugins/lv2/Quavelle.lv2)
set -euo pipefail
cd "$(dirname "$0")/.."

core=""
bundle=""
while [ $# -gt 0 ]; do
  case $1 in
    --core) [ $# -ge 2 ] || { echo "lv2-bench: --core needs a number" >&2; exit 2; }
            core=$2; shift 2 ;;
    -*) echo "lv2-bench: unknown option $1; usage: bench/lv2-bench.sh [--core N] [BUNDLE]" >&2
        exit 2 ;;
    *) bundle=$1; shift ;;
  esac
done
if [ -z "$core" ]; then
  allowed=$(taskset -pc $$ | sed 's/.*: //')
  core=${allowed##*[,-]}
fi

packages=(liblilv-dev ladspa-sdk calf-plugins guitarix-lv2 tap-plugins swh-lv2)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "lv2-bench: missing packages; run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "lv2-bench: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

targets=(plugin_timer)
[ -n "$bundle" ] || { bundle=build/plugins/lv2/Quavelle.lv2; targets+=(quavelle_lv2_bundle); }
cmake --preset default >/dev/null
cmake --build --preset default --target "${targets[@]}" >/dev/null
[ -f "$bundle/manifest.ttl" ] || { echo "lv2-bench: no LV2 bundle at $bundle" >&2; exit 1; }

# Only this bundle and the packaged ones: an installed copy elsewhere must not stand in for it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$bundle" "$work/"
export LV2_PATH="$work:/usr/lib/lv2"

# Each cell: the best of `rounds` rounds of `frames` frames (about 44 s of audio).
frames=2097152
rounds=11
swh="SWH multivoice chorus (mono: 1 in, 1 out)"
echo "bench/lv2-bench.sh, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; vector extensions:" \
  "$(grep -m1 -ow -E 'avx512f|avx2|sse4_2|asimd' /proc/cpuinfo | sort -u | paste -sd ' ')" \
  "(Quavelle takes the best renderer they allow); pinned to core $core."
echo "Input: a plucked chord with a little noise, different on each channel, 48 kHz. Controls at" \
  "their defaults, except the SWH plug-in's voices (4, not 1). Quavelle mono in has 1 input and" \
  "2 outputs, the SWH plug-in 1 and 1, the others 2 and 2; ns per frame whatever the channels." \
  "Each cell: the best of $rounds rounds of $frames frames."
echo
taskset -c "$core" build/bench/plugin/plugin_timer --frames "$frames" --rounds "$rounds" \
  --lv2 "Quavelle, stereo" https://quavelle.org/lv2/chorus/stereo \
  --lv2 "Quavelle, mono in" https://quavelle.org/lv2/chorus/mono \
  --lv2 "Calf Multi Chorus" http://calf.sourceforge.net/plugins/MultiChorus \
  --lv2 "Guitarix stereo chorus" "http://guitarix.sourceforge.net/plugins/gx_chorus_stereo#_chorus_stereo" \
  --ladspa "TAP Chorus/Flanger" /usr/lib/ladspa/tap_chorusflanger.so tap_chorusflanger \
  --lv2 "$swh" http://plugin.org.uk/swh-plugins/multivoiceChorus --set voices=4
