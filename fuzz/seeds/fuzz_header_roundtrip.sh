#!/usr/bin/env bash
# The header round trip starts from the same files as the file-frames target.
exec "$(dirname "$0")/fuzz_file_frames.sh" "$@"
