#!/usr/bin/env bash
# The Debian package as a user gets it. scripts/package.sh makes it from BUILD; its control data
# names the version, the maintainer and the dependencies dpkg-shlibdeps found; its binaries are
# stripped and no RUNPATH names a build folder. Installed with apt-get as root (or unpacked with
# dpkg -x into a temporary folder when not root, or when QUAVELLE_PACKAGE_EXTRACT=1), lv2ls
# finds both plug-ins, lv2apply renders through one and the installed quavelle through its
# Audio Unit, to the same bits; then the package is purged and the system is as it was.
# scripts/test.sh runs this after the parallel suites, so no other test sees the installed copy.
# Usage: package-test.sh BUILD URI_BASE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
base=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/quavelle-package-XXXXXX")
installed=false
cleanup() {
  if $installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quavelle >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cd "$work"

"$source_dir/scripts/package.sh" "$build" >package.log 2>&1 || fail "package.sh: $(cat package.log)"
deb=$(sed -n 's/^wrote //p' package.log)
arch=$(dpkg --print-architecture)
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "quavelle_${version}_${arch}.deb" ] || fail "package file $deb"
[ "$(dpkg-deb -f "$deb" Package)" = quavelle ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture $(dpkg-deb -f "$deb" Architecture)"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[ "$maintainer" = "The Quavelle authors <maintainers@quavelle.org>" ] || fail "maintainer $maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
# What the binaries link, as dpkg-shlibdeps found it, and the fonts the editor draws with.
for package in libc6 libstdc++6 libx11-6 libcairo2 libpango-1.0-0 libplist3 libsndfile1 \
  fonts-dejavu-core; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

dpkg-deb -x "$deb" unpacked
for file in usr/bin/quavelle usr/lib/lv2/Quavelle.lv2/manifest.ttl usr/lib/lv2/Quavelle.lv2/Quavelle.so \
  usr/lib/lv2/Quavelle.lv2/Contents/MacOS/QuavelleUI.so usr/lib/clap/Quavelle.clap \
  usr/lib/quavelle/libQuavellePlatform.so \
  usr/lib/quavelle/Quavelle.component/Contents/MacOS/Quavelle \
  usr/lib/quavelle/Quavelle.component/Contents/Info.plist usr/share/doc/quavelle/copyright \
  usr/share/man/man1/quavelle.1.gz; do
  [ -s "unpacked/$file" ] || fail "the package has no /$file"
done
grep -qx 'License: MIT' unpacked/usr/share/doc/quavelle/copyright || fail "the copyright file names no licence"
zcat unpacked/usr/share/man/man1/quavelle.1.gz | grep -q '^\.SH NAME' || fail "the man page is not one"
elves=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
  elves=$((elves + 1))
  readelf -S "$file" | grep -qE ' \.(symtab|debug_info) ' && fail "${file#unpacked} is not stripped"
  runpath=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  for entry in ${runpath//:/ }; do
    [[ "$entry" == '$ORIGIN'* ]] || fail "${file#unpacked} looks for libraries in $entry"
  done
done < <(find unpacked -type f -print0)
[ "$elves" -eq 6 ] || fail "$elves binaries in the package, not 6"

if [ -n "${QUAVELLE_PACKAGE_EXTRACT:-}" ]; then
  mode="unpacked (QUAVELLE_PACKAGE_EXTRACT)"
elif [ "$(id -u)" -ne 0 ]; then
  mode="unpacked (not root)"
elif dpkg-query -W -f='${Status}' quavelle 2>/dev/null | grep -q "installed"; then
  mode="unpacked (a quavelle package is installed already, and stays)"
else
  mode=apt-get
fi

if [ "$mode" = apt-get ]; then
  # Leaving the system as it was needs the package to be all that comes in.
  apt-get install -s "$deb" >simulate.log 2>&1 || fail "apt-get -s: $(cat simulate.log)"
  incoming=$(sed -n 's/^Inst \([^ ]*\).*/\1/p' simulate.log | tr '\n' ' ')
  [ "$incoming" = "quavelle " ] || fail "installing would bring in more than quavelle: $incoming"
  installed=true
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >install.log 2>&1 ||
    fail "apt-get install: $(cat install.log)"
  root=""
else
  root="$work/unpacked"
fi
quavelle="$root/usr/bin/quavelle"
export LV2_PATH="$root/usr/lib/lv2"
# A home of its own, so no plug-in of the user's stands in for the package's.
export HOME="$work/home"
mkdir -p "$HOME"

lv2ls >lv2ls.out 2>lv2ls.err || fail "lv2ls exited $?"
for plugin in "$base/stereo" "$base/mono"; do
  grep -qx "$plugin" lv2ls.out || fail "lv2ls does not list $plugin: $(cat lv2ls.out) $(cat lv2ls.err)"
done
# Qtractor's scanner finds both CLAP plug-ins in the installed file.
echo "CLAP:$root/usr/lib/clap/Quavelle.clap" |
  QT_QPA_PLATFORM=offscreen /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan >scan.out 2>&1 ||
  fail "qtractor_plugin_scan: $(cat scan.out)"
[ "$(grep -c '^CLAP|Quavelle Chorus' scan.out)" = 2 ] || fail "the scanner found: $(cat scan.out)"
"$quavelle" info >info.out 2>&1 || fail "quavelle info: $(cat info.out)"
grep -qx "  bundle $root/usr/lib/quavelle/Quavelle.component" info.out ||
  fail "the installed quavelle did not load the installed Audio Unit: $(cat info.out)"
"$quavelle" render demo.wav --bits 32f >/dev/null 2>render.err || fail "quavelle render: $(cat render.err)"
"$quavelle" render demo.wav component.wav --bits 32f --param mix=0.7 --param rate=3 >/dev/null \
  2>render.err || fail "quavelle render: $(cat render.err)"
lv2apply -i demo.wav -o lv2apply.wav -c mix 0.7 -c rate 3 "$base/stereo" >lv2apply.log 2>&1 ||
  fail "lv2apply: $(cat lv2apply.log)"
sox -V1 component.wav -t f32 component.raw
sox -V1 lv2apply.wav -t f32 lv2apply.raw
sox -V1 demo.wav -t f32 demo.raw
[ -s component.raw ] && cmp -s component.raw lv2apply.raw ||
  fail "the installed plug-in and the installed quavelle give different output"
! cmp -s demo.raw lv2apply.raw || fail "lv2apply's output is its input"

if [ "$mode" = apt-get ]; then
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quavelle >purge.log 2>&1 ||
    fail "apt-get purge: $(cat purge.log)"
  installed=false
  ! dpkg-query -W -f='${Status}' quavelle 2>/dev/null | grep -q "installed" ||
    fail "quavelle is still installed"
  for path in /usr/bin/quavelle /usr/lib/lv2/Quavelle.lv2 /usr/lib/clap/Quavelle.clap \
    /usr/lib/quavelle /usr/share/doc/quavelle \
    /usr/share/man/man1/quavelle.1.gz; do
    [ ! -e "$path" ] || fail "$path is still there after the purge"
  done
fi
[ "$mode" = apt-get ] && mode="installed with apt-get, then purged clean"
echo "package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB), $mode: lv2ls lists both" \
  "plug-ins, Qtractor's scanner both CLAP plug-ins; lv2apply and the installed quavelle give" \
  "the same bits"
