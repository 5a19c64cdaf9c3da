#!/usr/bin/python3
"""Writes the 16-bit CT frames with a graphic overlay that the frame-picture benchmark renders:
OUTDIR/ov512.dcm and OUTDIR/ov4096.dcm, each with an overlay in group 6000 the size of its frame.

usage: make_mac_fill_inputs.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

out = sys.argv[1]
rng = np.random.default_rng(46)
for side in (512, 4096):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
    ds.Modality = "CT"
    ds.Rows = ds.Columns = side
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 1
    ds.RescaleIntercept, ds.RescaleSlope = "-1024", "1"
    ds.WindowCenter, ds.WindowWidth = "40", "400"
    yy, xx = np.mgrid[0:side, 0:side]
    pixels = ((xx * 4096 // side + yy) % 3000 - 1000 + rng.integers(-20, 20, (side, side))).astype(np.int16)
    ds.PixelData = pixels.tobytes()
    # A grid and a frame as the overlay.
    bits = ((xx % 64) < 2) | ((yy % 64) < 2)
    ds.add_new(0x60000010, "US", side)
    ds.add_new(0x60000011, "US", side)
    ds.add_new(0x60000040, "CS", "G")
    ds.add_new(0x60000050, "SS", [1, 1])
    ds.add_new(0x60000100, "US", 1)
    ds.add_new(0x60000102, "US", 0)
    ds.add_new(0x60003000, "OW", np.packbits(bits.astype(np.uint8).ravel(), bitorder="little").tobytes())
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(os.path.join(out, f"ov{side}.dcm"), write_like_original=False)
