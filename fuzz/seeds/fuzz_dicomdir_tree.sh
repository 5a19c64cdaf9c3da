#!/usr/bin/env bash
# Copies pydicom's DICOMDIR test set (every encoding and the broken ones) into the seed folder $1.
set -eu
dest=$1
data=$(/usr/bin/python3 -c 'import os, pydicom; print(os.path.join(os.path.dirname(pydicom.__file__), "data"))' 2>/dev/null) || exit 0
for f in "$data"/test_files/dicomdirtests/DICOMDIR*; do
  [ -f "$f" ] && cp "$f" "$dest/$(basename "$f")"
done
exit 0
