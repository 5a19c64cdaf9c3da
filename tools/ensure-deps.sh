#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Runs apt-get only if something is absent; uses sudo when not root.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config ccache clang
  zlib1g-dev libminizip-dev libssl-dev libsqlite3-dev libtbb-dev
  libgdcm-dev libgdcm-tools libdcmtk-dev libcharls-dev libopenjp2-7-dev
  googletest libgtest-dev libbenchmark-dev
  dcmtk dicom3tools python3-pydicom python3-numpy python3-scipy python3-cryptography python3-pil
  libtiff-tools imagemagick libopenjp2-tools graphviz sqlite3 gettext linux-perf
  qt6-base-dev qt6-tools-dev libqt6opengl6-dev qt6-image-formats-plugins libgl-dev fonts-dejavu-core fonts-liberation2 libfontconfig-dev xvfb
  fonts-noto-core fonts-noto-cjk
  libgl1-mesa-dri python3-skimage locales unrtf xclip poppler-utils
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  libisofs-dev libburn-dev xorriso
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
