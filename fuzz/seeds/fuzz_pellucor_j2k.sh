#!/usr/bin/env bash
# The same JPEG 2000 files as the Windows viewer's loader starts from.
exec "$(cd "$(dirname "$0")" && pwd)/fuzz_tarnwick_j2k.sh" "$1"
