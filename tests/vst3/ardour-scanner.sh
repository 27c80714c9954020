#!/usr/bin/env bash
# Ardour's VST3 scanner, as Ardour runs it on a bundle it finds, in a home folder of its own:
# it loads the module, lists both plug-ins and nothing else (the controller is no plug-in),
# exits 0 and writes its cache with each plug-in's class ID, name, maker, category and audio
# ports. Usage: ardour-scanner.sh BUNDLE STEREO_UID MONO_UID
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/quavelle-vst3-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p "$work/home" "$work/vst3"
cp -r "$1" "$work/vst3/"
bundle="$work/vst3/$(basename "$1")"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"

status=0
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst3-scanner -f "$bundle" \
  >"$work/scan.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the scanner exited $status: $(cat "$work/scan.log")"
found=$(sed -n 's/^\[Info\]: Found Plugin: //p' "$work/scan.log")
[ "$found" = $'Quavelle Chorus\nQuavelle Chorus Mono-In' ] ||
  fail "the scanner found '$found': $(cat "$work/scan.log")"
! grep -qiE '^\[(Error|Warning)\]' "$work/scan.log" || fail "the scanner complained: $(cat "$work/scan.log")"

caches=("$HOME"/.cache/ardour7/vst/*.v3i)
[ ${#caches[@]} -eq 1 ] && [ -s "${caches[0]}" ] || fail "no cache file: $(ls -R "$HOME")"
cache=${caches[0]}
grep -qF "module=\"$bundle/Contents/$(uname -m)-linux/Quavelle.so\"" "$cache" ||
  fail "the cache names another module: $(cat "$cache")"
for entry in "$2|Quavelle Chorus|2" "$3|Quavelle Chorus Mono-In|1"; do
  IFS='|' read -r uid name inputs <<<"$entry"
  line=$(grep -F "uid=\"$uid\"" "$cache") || fail "no $name ($uid) in the cache: $(cat "$cache")"
  for attribute in "name=\"$name\"" 'vendor="The Quavelle authors"' 'category="Fx|Modulation"' \
    "n_inputs=\"$inputs\"" 'n_outputs="2"' 'n_midi_inputs="0"'; do
    [[ "$line" == *"$attribute"* ]] || fail "$name lacks $attribute in the cache: $line"
  done
done
echo "ardour scanner: found $(echo "$found" | paste -sd, -), cached with their class IDs and ports"
