#!/usr/bin/env bash
# Writes the transfer-function test files (good, cut short, oversized counts) into the seed folder $1.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 "$here/../../tests/windows/volume3d/model/tfunctions.py" craft "$1" || true
exit 0
