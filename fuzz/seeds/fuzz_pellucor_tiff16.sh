#!/usr/bin/env bash
# The Windows loader's TIFF seeds, and one file in the 16-bit export's own layout with its four private
# entries, into the seed folder $1.
set -eu
"$(cd "$(dirname "$0")" && pwd)/fuzz_tarnwick_tiff.sh" "$1"
/usr/bin/python3 - "$1/export.tif" <<'PY' || true
import struct, sys
w, h = 5, 3
entries = [(254, 4, 0), (256, 3, w), (257, 3, h), (258, 3, 16), (259, 3, 1), (262, 3, 1), (273, 3, 198),
           (277, 3, 1), (278, 3, h), (279, 4, w * h * 2), (284, 3, 1),
           (65000, 3, 1), (65001, 3, (-1024) & 0xFFFFFFFF), (65002, 3, 40), (65003, 3, 400)]
out = b"II" + struct.pack("<HI", 42, 8) + struct.pack("<H", len(entries))
for tag, typ, value in entries:
    out += struct.pack("<HHII", tag, typ, 1, value)
out += struct.pack("<II", 0, 0) + struct.pack("<%dH" % (w * h), *range(w * h))
open(sys.argv[1], "wb").write(out)
PY
exit 0
