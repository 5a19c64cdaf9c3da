#!/usr/bin/env bash
# Installs the Debian packages a set of work needs, when missing:
#   ensure-deps.sh run    building the programs and running them (./run.sh)
#   ensure-deps.sh test   that, and the test peers and tools the tests and benchmarks use (./test.sh)
#   ensure-deps.sh SET --list   prints the set's packages, one a line, and installs nothing
# Runs apt-get only if something is absent; uses sudo when not root. It says at its start which set it
# checks and which packages it installs.
set -euo pipefail

SET=${1:-test}
LIST=${2:-}

# Building and running: compilers, the libraries the programs link, Qt, fonts and GL for the windows,
# Python for the build's generators, and what the package step (cpack -G DEB) calls: file and
# dpkg-shlibdeps for the dependencies, strip, readelf and objcopy, dpkg for the architecture.
RUN_PKGS=(
  build-essential cmake ninja-build pkg-config ccache python3 file dpkg dpkg-dev binutils
  zlib1g-dev libminizip-dev libssl-dev libsqlite3-dev libtbb-dev
  libgdcm-dev libcharls-dev libopenjp2-7-dev libjpeg62-turbo-dev
  qt6-base-dev qt6-tools-dev libqt6opengl6-dev qt6-image-formats-plugins libgl-dev libfontconfig-dev
  fonts-dejavu-core fonts-liberation2 fonts-noto-core fonts-noto-cjk libgl1-mesa-dri qt6-translations-l10n
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libisofs-dev libburn-dev
)

# Testing and benchmarking: the peers our output is checked against, the fuzzing compiler, the virtual
# screen and a window manager for it, and the tools the tests call (lintian, appstreamcli, man and the
# X11 utilities check the installed tree and the package, devscripts' hardening-check its binaries;
# debootstrap makes the bare Debian root the disc test starts a disc's viewer in, see
# tools/make-bare-root.sh; stress-ng loads the machine to check that the network tests give the same
# verdict on a busy one).
TEST_PKGS=(
  clang googletest libgtest-dev libbenchmark-dev
  libdcmtk-dev libgdcm-tools dcmtk dicom3tools
  python3-pydicom python3-numpy python3-scipy python3-cryptography python3-pil python3-skimage
  libtiff-tools imagemagick libopenjp2-tools graphviz sqlite3 gettext linux-perf locales
  xvfb openbox unrtf xclip poppler-utils ffmpeg xorriso desktop-file-utils python3-vtk9
  lintian appstream man-db x11-utils stress-ng devscripts debootstrap
)

case "$SET" in
  run) PKGS=("${RUN_PKGS[@]}") ;;
  test) PKGS=("${RUN_PKGS[@]}" "${TEST_PKGS[@]}") ;;
  *) echo "usage: $0 [run|test] [--list]" >&2; exit 2 ;;
esac

case "$LIST" in
  "") ;;
  --list) printf '%s\n' "${PKGS[@]}"; exit 0 ;;
  *) echo "usage: $0 [run|test] [--list]" >&2; exit 2 ;;
esac

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Packages for '$SET' (${#PKGS[@]}): installing the ${#missing[@]} missing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Packages for '$SET' (${#PKGS[@]}): all installed"
fi
