#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are present. As root it installs what is
# missing; otherwise it names the one command to run and fails.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
  libplist-dev libsndfile1-dev libcli11-dev
  sox
  libhwy-dev
  # The benchmarks' plug-in timer: LV2 plug-ins through lilv, LADSPA ones through ladspa.h.
  liblilv-dev ladspa-sdk
  # The LV2 bundle and the real hosts its tests run it in.
  lv2-dev libx11-dev sordi lilv-utils lv2proc ffmpeg jackd2 jalv xvfb xdotool
  imagemagick ardour mda-lv2
  # The engine's cross stage for 64-bit Arm (scripts/test-aarch64.sh).
  g++-aarch64-linux-gnu qemu-user-static
  libhwy-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
)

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
  dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: missing packages; run: sudo dpkg --add-architecture arm64 && sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
