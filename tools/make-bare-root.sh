#!/usr/bin/env bash
# Builds the bare Debian 12 root that the disc test starts a disc's viewer in: debootstrap's minbase,
# the X server (xvfb, with xvfb-run and xauth) and the base every Linux desktop has and a disc's viewer
# leaves out of its bundle (GL, fontconfig with a font, xkbcommon, D-Bus, ALSA; the C and C++ runtimes,
# zlib, expat and udev come with minbase). Nothing of Qt, FFmpeg or the codecs is installed.
#   make-bare-root.sh [ROOT]   ROOT defaults to ~/.cache/quillmere/bare-root-bookworm
# The root is made once and kept: a second call finds it ready and returns at once. Needs root (for
# debootstrap) and reaches Debian's mirror.
set -euo pipefail

ROOT=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmere/bare-root-bookworm}
MIRROR=${QM_DEBIAN_MIRROR:-http://deb.debian.org/debian}
READY="$ROOT/.quillmere-bare-root"
# What a desktop has that the bundle counts on; one a line in the root's marker file.
BASE=(xvfb xauth libgl1 libegl1 libopengl0 libfontconfig1 libfreetype6 fonts-dejavu-core libx11-6 libx11-xcb1 libxcb1
      libxkbcommon0 libxkbcommon-x11-0 libdbus-1-3 libasound2 libexpat1 zlib1g)

if [ -f "$READY" ]; then
  echo "The bare root is ready: $ROOT"
  exit 0
fi
if ! command -v debootstrap >/dev/null; then
  echo "debootstrap missing (tools/ensure-deps.sh test installs it)" >&2
  exit 1
fi
if [ "$(id -u)" != 0 ]; then
  echo "debootstrap needs root" >&2
  exit 1
fi

# A half-made root from an interrupted run is made again from nothing.
rm -rf "$ROOT"
mkdir -p "$(dirname "$ROOT")"
include=$(IFS=,; echo "${BASE[*]}")
echo "Making the bare root in $ROOT (minbase with $include)"
debootstrap --variant=minbase --include="$include" bookworm "$ROOT" "$MIRROR"
# No package cache left behind: the root is a few hundred MiB less.
rm -rf "$ROOT"/var/cache/apt/archives/*.deb
printf '%s\n' "${BASE[@]}" > "$READY"
echo "The bare root is ready: $ROOT"
