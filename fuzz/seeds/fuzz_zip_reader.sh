#!/usr/bin/env bash
# Writes small archives with Python's zipfile into the seed folder $1: stored and deflated files in
# folders, a DOS entry, and the entries the reader refuses (a parent reference, an absolute name, a link).
set -eu
/usr/bin/python3 - "$1" <<'PY' || exit 0
import sys, os, zipfile
dest = sys.argv[1]
def make(name, entries):
    with zipfile.ZipFile(os.path.join(dest, name), 'w') as z:
        for entry, mode, data, deflate in entries:
            info = zipfile.ZipInfo(entry)
            info.compress_type = zipfile.ZIP_DEFLATED if deflate else zipfile.ZIP_STORED
            if mode is not None:
                info.external_attr = mode << 16
            z.writestr(info, data)
make('plain.zip', [('DICOMDIR', 0o100644, b'DICM' * 8, True), ('SUB/', 0o40755, b'', False),
                   ('SUB/IM1', 0o104777, b'pixels' * 20, True), ('dos.txt', None, b'dos', False)])
make('refused.zip', [('ok', 0o100644, b'ok', False), ('../x', 0o100644, b'x', False),
                     ('/abs', 0o100644, b'a', True), ('ln', 0o120777, b'/etc/passwd', False)])
PY
exit 0
