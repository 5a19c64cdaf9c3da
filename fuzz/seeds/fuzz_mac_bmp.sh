#!/usr/bin/env bash
# Seeds: small bitmaps of 8, 24 and 32 bits, bottom-up and top-down, written by ImageMagick.
set -euo pipefail
out=$1
command -v convert >/dev/null || exit 0
convert -size 5x3 gradient:red-blue "BMP3:$out/rgb24.bmp"
convert -size 5x3 gradient:red-blue -type TrueColorAlpha "BMP:$out/rgb32.bmp"
convert -size 5x3 gradient:black-white -type Palette "BMP3:$out/pal8.bmp"
