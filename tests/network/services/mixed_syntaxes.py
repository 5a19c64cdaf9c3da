#!/usr/bin/python3
"""The mixed set of a send's tests: mixed_syntaxes.py PYDICOM_TEST_FILES GDCM_EXAMPLE MADE_DIR OUT_DIR
copies each file into OUT_DIR, byte for byte; a file whose SOP Instance UID an earlier one holds (several
of pydicom's files are one object in other codings, which a peer would file as one) gets a UID of its
own, every other element as it was.
MADE_DIR holds the files colour_as_stored.py made. It also writes palette.dcm, a PALETTE COLOR secondary
capture of 8-bit indices and 16-bit tables."""
import os
import shutil
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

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

ds = Dataset()
ds.file_meta = FileMetaDataset()
ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.PatientName, ds.PatientID, ds.Modality, ds.ConversionType = "PALETTE^SENT", "PAL1", "OT", "WSD"
ds.Rows = ds.Columns = 16
ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "PALETTE COLOR"
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
ramp = np.arange(256, dtype=np.uint16)
for colour, table in (("Red", ramp * 257), ("Green", (255 - ramp) * 257), ("Blue", (ramp * 7 % 256) * 257)):
    setattr(ds, colour + "PaletteColorLookupTableDescriptor", [256, 0, 16])
    setattr(ds, colour + "PaletteColorLookupTableData", table.astype("<u2").tobytes())
ds.PixelData = (np.arange(256, dtype=np.uint8).reshape(16, 16) * 3).tobytes()
ds.save_as(os.path.join(out, "palette.dcm"), write_like_original=False)
print("palette.dcm")
