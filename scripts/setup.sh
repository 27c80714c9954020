#!/usr/bin/env bash
# Makes sure the Debian packages a job needs are present. As root it installs what is missing;
# otherwise it names the one command to run and fails.
# Usage: scripts/setup.sh [build|package]: what building the plug-ins and the host needs, that
# and making the Debian package; without an argument, everything the tests need as well.
set -euo pipefail

# The plug-ins and the host.
build_packages=(
  cmake ninja-build g++ pkg-config
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
  libplist-dev libsndfile1-dev libcli11-dev
  libhwy-dev
  lv2-dev libx11-dev
)
# The package: dpkg-shlibdeps works out its dependencies, and CPack finds binaries with file.
package_packages=(dpkg-dev file)
test_packages=(
  clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The benchmarks' plug-in timer: LV2 plug-ins through lilv, LADSPA ones through ladspa.h.
  liblilv-dev ladspa-sdk
  sox
  # The real hosts the LV2 tests run the bundle in.
  sordi lilv-utils lv2proc ffmpeg jackd2 jalv xvfb xdotool
  imagemagick ardour mda-lv2
  # CLAP: Qtractor's plug-in scanner loads the plug-in as Qtractor does.
  qtractor
  # The engine's cross stage for 64-bit Arm (scripts/test-aarch64.sh).
  g++-aarch64-linux-gnu qemu-user-static
  libhwy-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
)

case "${1:-}" in
  build) packages=("${build_packages[@]}") ;;
  package) packages=("${build_packages[@]}" "${package_packages[@]}") ;;
  "") packages=("${build_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "setup: unknown job '$1' (build, package, or none for everything)" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # The :arm64 packages come from Debian's multiarch archive.
  if [[ " ${missing[*]} " == *:arm64* ]]; then
    dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  arch=""
  [[ " ${missing[*]} " == *:arm64* ]] && arch="sudo dpkg --add-architecture arm64 && "
  echo "setup: missing packages; run: ${arch}sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
