#!/usr/bin/env bash
# Writes the structured-report test files made with pydicom into the seed folder $1; the deeply nested
# one is left out, as its size is far above the fuzzer's input limit.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/../../tests/windows/adapters/make_sr_files.py" "$work" || true
cp "$work"/report.dcm "$work"/other.dcm "$1"/ 2>/dev/null || true
exit 0
