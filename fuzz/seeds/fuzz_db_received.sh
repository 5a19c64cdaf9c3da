#!/usr/bin/env bash
# Seeds of received data sets: small files of pydicom's corpus without their meta group, each after one
# byte that names its transfer syntax as the target reads it.
set -eu
dest=$1
/usr/bin/python3 - "$dest" <<'PY' 2>/dev/null || exit 0
import os, sys
import pydicom
from pydicom.filereader import read_preamble, _read_file_meta_info
codes = {"1.2.840.10008.1.2": 0, "1.2.840.10008.1.2.1": 1, "1.2.840.10008.1.2.2": 2,
         "1.2.840.10008.1.2.4.50": 3, "1.2.840.10008.1.2.5": 4}
folder = os.path.join(os.path.dirname(pydicom.__file__), "data", "test_files")
n = 0
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    if n >= 24 or not name.endswith(".dcm") or os.path.getsize(path) > 24 * 1024:
        continue
    try:
        with open(path, "rb") as f:
            read_preamble(f, False)
            meta = _read_file_meta_info(f)
            rest = f.read()
    except Exception:
        continue
    code = codes.get(str(meta.get("TransferSyntaxUID", "")))
    if code is None:
        continue
    with open(os.path.join(sys.argv[1], "%d-%s" % (n, name)), "wb") as out:
        out.write(bytes([code]) + rest)
    n += 1
PY
