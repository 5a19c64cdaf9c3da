#!/usr/bin/python3
"""The mixed set of a send's tests: mixed_syntaxes.py PYDICOM_TEST_FILES GDCM_EXAMPLE MADE_DIR OUT_DIR
copies each file into OUT_DIR, byte for byte; a file whose SOP Instance UID an earlier one holds (several
of pydicom's files are one object in other codings, which a peer would file as one) gets a UID of its
own, every other element as it was.
MADE_DIR holds the files colour_as_stored.py made."""
import os
import shutil
import sys

import pydicom
from pydicom.uid import generate_uid

corpus, gdcm, made, out = sys.argv[1:5]
names = ["MR_small_jp2klossless.dcm", "JPEG2000.dcm", "MR_small_RLE.dcm", "SC_rgb_jpeg_dcmtk.dcm",
         "SC_ybr_full_422_uncompressed.dcm", "liver_expb_1frame.dcm", "CT_small.dcm", "MR_small_jpeg_ls_lossless.dcm"]
sources = [os.path.join(corpus, n) for n in names]
sources += [os.path.join(made, "ybr_full_rle.dcm"), os.path.join(made, "ybr_full_422_ebe.dcm"), gdcm]
seen = set()
for path in sources:
    target = os.path.join(out, os.path.basename(path))
    ds = pydicom.dcmread(path)
    if ds.SOPInstanceUID in seen:
        uid = generate_uid()
        ds.SOPInstanceUID = uid
        ds.file_meta.MediaStorageSOPInstanceUID = uid
        ds.save_as(target, write_like_original=True)
    else:
        shutil.copyfile(path, target)
    seen.add(ds.SOPInstanceUID)
    print(os.path.basename(path))
