#!/usr/bin/python3
"""Lists the DICOM files under the given folders that a storage peer could send: one tab-separated line
per file with the path, the offset of the data set after the meta group, the transfer syntax, the
patient name and ID and the study, series and SOP instance UIDs, as pydicom reads them."""
import os
import sys

import pydicom
from pydicom.filereader import read_preamble, _read_file_meta_info

DEFLATED = "1.2.840.10008.1.2.1.99"


def listing(path):
    try:
        with open(path, "rb") as f:
            if read_preamble(f, False) is None:
                return None
            meta = _read_file_meta_info(f)
            offset = f.tell()
        ts = str(meta.get("TransferSyntaxUID", ""))
        if not ts or ts == DEFLATED:
            return None
        ds = pydicom.dcmread(path)
        uids = [str(ds.get(k, "")).strip() for k in ("StudyInstanceUID", "SeriesInstanceUID", "SOPInstanceUID")]
        if not all(uids) or "PixelData" in ds and ts.startswith("1.2.840.10008.1.2.4.1"):
            return None
        name = ds.get("PatientName", "")
        pid = ds.get("PatientID", "")
        return [path, str(offset), ts, str(name), str(pid)] + uids
    except Exception:
        return None


for folder in sys.argv[1:]:
    for root, _, names in sorted(os.walk(folder)):
        for n in sorted(names):
            row = listing(os.path.join(root, n))
            if row and all("\t" not in v and "\n" not in v for v in row):
                print("\t".join(row))
