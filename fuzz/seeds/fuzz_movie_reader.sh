#!/usr/bin/env bash
# Makes a few tiny movies of the containers the movie reader takes, with ffmpeg, into the seed folder $1.
set -eu
dest=$1
command -v ffmpeg >/dev/null || exit 0
src="testsrc=rate=5:size=32x24"
ffmpeg -v error -y -f lavfi -i "$src" -frames:v 3 -c:v libx264 -pix_fmt yuv420p "$dest/h264.mp4" || true
ffmpeg -v error -y -f lavfi -i "$src" -frames:v 3 -c:v libx264 -pix_fmt yuv420p -movflags +faststart "$dest/h264.mov" || true
ffmpeg -v error -y -f lavfi -i "$src" -frames:v 3 -c:v mjpeg "$dest/mjpeg.avi" || true
ffmpeg -v error -y -f lavfi -i "$src" -frames:v 3 -c:v wmv2 "$dest/wmv2.wmv" || true
