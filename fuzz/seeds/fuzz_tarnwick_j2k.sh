#!/usr/bin/env bash
# Writes the image-loader test files made by the imaging tools into the seed folder $1.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/../../tests/windows/adapters/make_loader_files.py" "$work" || true
cp "$work"/*.{j2k,J2K,jp2,jpf} "$1"/ 2>/dev/null || true
exit 0
