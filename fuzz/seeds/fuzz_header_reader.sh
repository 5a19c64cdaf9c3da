#!/usr/bin/env bash
# The file-frames target's files in the seed folder $1, and pydicom's deflated file, which their size
# order leaves out.
set -eu
"$(dirname "$0")/fuzz_file_frames.sh" "$1"
data=$(/usr/bin/python3 -c 'import os, pydicom; print(os.path.join(os.path.dirname(pydicom.__file__), "data"))' 2>/dev/null) || exit 0
[ -f "$data/test_files/image_dfl.dcm" ] && cp "$data/test_files/image_dfl.dcm" "$1/deflated-image_dfl.dcm"
exit 0
