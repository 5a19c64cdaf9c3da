#!/usr/bin/env bash
# Writes files with stored annotations in both forms, good and malformed objects among them, into $1.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 "$here/../../tests/core/series/stored_annotations.py" make "$1" || exit 0
