#!/usr/bin/env bash
# The install of the plug-ins, always into a temporary home folder or prefix: for a user into
# the folders the formats' hosts search (~/.lv2, ~/.clap), stripped, replacing an earlier install, in a
# folder lilv reads without a complaint; under a prefix into lib/lv2 and lib/clap; scripts/install.sh
# --uninstall takes out exactly what it put in; and a bundle that lacks a binary is refused in
# one line, with nothing copied. Usage: install-test.sh SOURCE BUILD URI
set -euo pipefail
source=$1
build=$2
uri=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/quavelle-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
home="$work/home"
# Another plug-in the user has, which nothing here may touch.
mkdir -p "$home/.lv2/Other.lv2"
echo '@prefix lv2: <http://lv2plug.in/ns/lv2core#> .' >"$home/.lv2/Other.lv2/manifest.ttl"
bundle="$home/.lv2/Quavelle.lv2"
# What an earlier install left that this one no longer has.
mkdir -p "$bundle" && touch "$bundle/stale.ttl"

HOME=$home cmake --install "$build" --component user --strip >"$work/user.log" 2>&1 ||
  fail "user install: $(cat "$work/user.log")"
[ "$(ls -A "$home" | tr '\n' ' ')" = ".clap .lv2 " ] ||
  fail "the install wrote beside ~/.lv2 and ~/.clap: $(ls -A "$home")"
clap="$home/.clap/Quavelle.clap"
[ "$(ls -A "$home/.clap")" = Quavelle.clap ] || fail "~/.clap holds $(ls -A "$home/.clap")"
readelf -S "$clap" | grep -qE ' \.(symtab|debug_info) ' && fail "Quavelle.clap is not stripped"
[ ! -e "$bundle/stale.ttl" ] || fail "the earlier install's files are still there"
for file in manifest.ttl Quavelle.ttl presets.ttl Quavelle.so Contents/MacOS/QuavelleUI.so \
  Contents/Info.plist Contents/Resources/quavella.png Contents/Resources/quavella-led-off.png; do
  [ -s "$bundle/$file" ] || fail "the installed bundle has no $file"
done
for binary in Quavelle.so Contents/MacOS/QuavelleUI.so; do
  readelf -S "$bundle/$binary" | grep -qE ' \.(symtab|debug_info) ' && fail "$binary is not stripped"
done
# The folder holds bundles only, so lilv reads it without an error.
LV2_PATH="$home/.lv2" lv2ls >"$work/lv2ls.out" 2>"$work/lv2ls.err" || fail "lv2ls exited $?"
[ ! -s "$work/lv2ls.err" ] || fail "lv2ls: $(cat "$work/lv2ls.err")"
for plugin in "$uri/stereo" "$uri/mono"; do
  grep -qx "$plugin" "$work/lv2ls.out" || fail "lv2ls does not list $plugin: $(cat "$work/lv2ls.out")"
done
# The build's own folder is one such folder too.
LV2_PATH="$build/plugins/lv2" lv2ls >/dev/null 2>"$work/lv2ls-build.err"
[ ! -s "$work/lv2ls-build.err" ] || fail "lv2ls on the build's folder: $(cat "$work/lv2ls-build.err")"

prefix="$work/prefix"
cmake --install "$build" --component plugins --prefix "$prefix" >"$work/prefix.log" 2>&1 ||
  fail "prefix install: $(cat "$work/prefix.log")"
[ -s "$prefix/lib/lv2/Quavelle.lv2/Quavelle.so" ] || fail "nothing in $prefix/lib/lv2"
[ -s "$prefix/lib/clap/Quavelle.clap" ] || fail "nothing in $prefix/lib/clap"
[ "$(ls -A "$prefix")" = lib ] && [ "$(ls -A "$prefix/lib" | tr '\n' ' ')" = "clap lv2 " ] ||
  fail "the plug-ins' install put more under the prefix: $(find "$prefix" -maxdepth 2)"

HOME=$home "$source/scripts/install.sh" --uninstall >"$work/uninstall.log" 2>&1 ||
  fail "uninstall: $(cat "$work/uninstall.log")"
[ ! -e "$bundle" ] || fail "the user's bundle is still there after --uninstall"
[ ! -e "$clap" ] || fail "the user's Quavelle.clap is still there after --uninstall"
[ -d "$home/.lv2/Other.lv2" ] || fail "--uninstall took another plug-in"
"$source/scripts/install.sh" --uninstall --prefix "$prefix" >"$work/uninstall.log" 2>&1 ||
  fail "uninstall --prefix: $(cat "$work/uninstall.log")"
[ ! -e "$prefix/lib/lv2/Quavelle.lv2" ] || fail "the prefix's bundle is still there after --uninstall"
[ ! -e "$prefix/lib/clap/Quavelle.clap" ] || fail "the prefix's Quavelle.clap is still there after --uninstall"

# A build whose LV2 editor binary is missing, beside a whole bundle of another format.
plugins="$work/plugins"
mkdir -p "$plugins/whole/Whole.bundle" "$plugins/lv2"
touch "$plugins/whole/Whole.bundle/whole.so"
cp -r "$build/plugins/lv2/Quavelle.lv2" "$plugins/lv2/"
rm "$plugins/lv2/Quavelle.lv2/Contents/MacOS/QuavelleUI.so"
empty="$work/empty-home"
mkdir -p "$empty"
if cmake -DSOURCE="$source" -DPLUGINS="$plugins" -DHOME_FOLDER="$empty" \
  -P "$(dirname "$0")/IncompleteBundle.cmake" >"$work/incomplete.log" 2>&1; then
  fail "a bundle without its editor binary was installed"
fi
grep -q '^ *quavelle: .*/Quavelle.lv2 lacks Contents/MacOS/QuavelleUI.so: build the plug-ins first' \
  "$work/incomplete.log" || fail "the refusal does not say what is missing: $(cat "$work/incomplete.log")"
[ -z "$(ls -A "$empty")" ] || fail "a refused install copied something: $(find "$empty")"
# A format whose bundle is one file, and the file missing.
if cmake -DSOURCE="$source" -DPLUGINS="$plugins" -DHOME_FOLDER="$empty" -DONE_FILE=ON \
  -P "$(dirname "$0")/IncompleteBundle.cmake" >"$work/incomplete.log" 2>&1; then
  fail "a missing Quavelle.clap was installed"
fi
grep -q '^ *quavelle: .*/Quavelle.clap is missing: build the plug-ins first' "$work/incomplete.log" ||
  fail "the refusal does not say what is missing: $(cat "$work/incomplete.log")"
[ -z "$(ls -A "$empty")" ] || fail "a refused install copied something: $(find "$empty")"
echo "install: user and prefix installs, uninstall and the refusal of an incomplete bundle"
