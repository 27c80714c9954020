#!/usr/bin/env bash
# The bundle's description as the LV2 tools read it: every Turtle file parses, the whole set
# validates against the installed schemas without an error or a warning, and lilv reads each
# plug-in without a complaint, with its class and maker, and every port with a comment.
# Several of these tools exit 0 on failure, so their output is judged too.
# Usage: validate.sh BUNDLE URI...
set -euo pipefail
source "$(dirname "$0")/lv2-test-lib.sh"
install_bundle "$1"
shift
bundle="$LV2_PATH/$(ls "$LV2_PATH")"

for file in "$bundle"/*.ttl; do
  sordi "$file" "file://$file" >/dev/null 2>"$work/sordi.err" || fail "sordi: $file: $(cat "$work/sordi.err")"
  [ ! -s "$work/sordi.err" ] || fail "sordi: $file: $(cat "$work/sordi.err")"
done

lv2_validate "$bundle"/*.ttl >"$work/validate.out" 2>&1 || fail "lv2_validate exited $?"
grep -v '^Skipping file ' "$work/validate.out" >"$work/validate.findings" || true
if grep -qiE 'error|warn' <(grep -v '^Found 0 errors' "$work/validate.findings"); then
  fail "lv2_validate: $(cat "$work/validate.findings")"
fi
grep -q '^Found 0 errors among' "$work/validate.findings" || fail "lv2_validate: $(cat "$work/validate.out")"

for uri in "$@"; do
  lv2info "$uri" >"$work/info.out" 2>"$work/info.err" || fail "lv2info $uri exited $?"
  [ ! -s "$work/info.err" ] || fail "lv2info $uri: $(cat "$work/info.err")"
  grep -q "^$uri\$" "$work/info.out" || fail "lv2info does not know $uri"
  # The seven controls, the bypass switch and the editor, as the table and layout say.
  for symbol in rate depth random mix spread feedback advanced enabled; do
    grep -q "Symbol: *$symbol\$" "$work/info.out" || fail "$uri has no port $symbol"
  done
  grep -q 'ui#X11UI' "$work/info.out" || fail "$uri offers no X11 editor"
  [ "$(grep -c '^	         [A-Z]' "$work/info.out")" -ge 4 ] || fail "$uri: presets missing"
  grep -q '^	Author: *The Quavelle authors$' "$work/info.out" || fail "$uri names no maker"
  # Plug-in classes are defined in LV2's own core bundle, among the system's.
  LV2_PATH="$LV2_PATH:/usr/lib/lv2" lv2info "$uri" >"$work/info-system.out" 2>/dev/null || true
  grep -q '^	Class: *Chorus Plugin$' "$work/info-system.out" || fail "$uri is not a Chorus Plugin"
done

# Each port of each plug-in says what it does: as many comments on ports as there are ports.
sordi "$bundle/Quavelle.ttl" "file://$bundle/Quavelle.ttl" >"$work/description.nt"
ports=$(grep -c ' <http://lv2plug.in/ns/lv2core#port> ' "$work/description.nt")
commented=$(awk '$2 == "<http://lv2plug.in/ns/lv2core#port>" { port[$3] = 1 }
  $2 == "<http://www.w3.org/2000/01/rdf-schema#comment>" { comment[$1] = 1 }
  END { n = 0; for (p in port) if (p in comment) n++; print n }' "$work/description.nt")
[ "$ports" -gt 0 ] && [ "$commented" -eq "$ports" ] ||
  fail "$commented of $ports ports have an rdfs:comment"
echo "validate: $(ls "$bundle"/*.ttl | wc -l) Turtle files clean; $# plug-ins read cleanly"
