#!/usr/bin/env bash
# Copies the smaller files of pydicom's test corpus into the seed folder $1.
set -eu
dest=$1
data=$(/usr/bin/python3 -c 'import os, pydicom; print(os.path.join(os.path.dirname(pydicom.__file__), "data"))' 2>/dev/null) || exit 0
mapfile -t files < <(find "$data/test_files" "$data/charset_files" -type f -size -24k \( -name '*.dcm' -o -name 'DICOMDIR*' \) | sort)
n=0
for f in "${files[@]}"; do
  [ "$n" -lt 48 ] || break
  cp "$f" "$dest/$n-$(basename "$f")"
  n=$((n + 1))
done
