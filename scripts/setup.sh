#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the run script need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev python3 time
  libcli11-dev nlohmann-json3-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  wine wine64 wine32:i386
  xvfb x11-utils xauth imagemagick
  pulseaudio pulseaudio-utils sox
  espeak-ng festival festvox-kallpc8k festvox-kdlpc8k festvox-us-slt-hts festvox-italp16k festvox-itapc16k
  festvox-suopuhe-lj festvox-suopuhe-mv festival-czech festvox-czech-dita festival-ca festvox-ca-ona-hts
  ffmpeg libsox-fmt-all libopencore-amrnb0 python3-numpy
  fb-music-high planetblupi-music-ogg hyperrogue-music drascula-music singularity-music warzone2100-music
  wesnoth-1.16-music nexuiz-music ufoai-music
  pkg-config pybind11-dev python3-dev python3-pytest python3-distributed python3-setuptools python3-pip python3-venv
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libpulse-dev
  fonts-liberation fonts-wine
  dpkg-dev lintian groff-base man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${packages[@]}"
