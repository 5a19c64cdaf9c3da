#!/usr/bin/python3
"""Writes the single-frame inputs pydicom's corpus lacks for the merged files' classes, from its files:
an ultrasound colour image with a frame time, the same image stored plane by plane, a PET image with
samples below 0, a static NM image, three RT Dose slices of one grid and one moved off it.

usage: merge_class_cases.py CORPUS OUTDIR
"""
import os
import sys

import numpy as np
import pydicom
from pydicom.uid import ExplicitVRLittleEndian

corpus, out = sys.argv[1], sys.argv[2]


def save(ds, name):
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(os.path.join(out, name), write_like_original=False)


# Ultrasound with its samples pixel by pixel and the frame time a cine loop has.
ds = pydicom.dcmread(os.path.join(corpus, "ExplVR_BigEnd.dcm"))
rgb = ds.pixel_array
ds.PlanarConfiguration = 0
ds.PixelData = rgb.tobytes()
ds.FrameTime = "40"
save(ds, "us.dcm")
# The same colour frame stored plane by plane, without a frame time.
ds.PlanarConfiguration = 1
ds.PixelData = np.ascontiguousarray(rgb.transpose(2, 0, 1)).tobytes()
del ds.FrameTime
save(ds, "planar.dcm")
# PET with signed samples, many below 0.
ds = pydicom.dcmread(os.path.join(corpus, "CT_small.dcm"))
ds.SOPClassUID, ds.Modality, ds.Units = "1.2.840.10008.5.1.4.1.1.128", "PT", "BQML"
ds.PixelData = (ds.pixel_array.astype(np.int16) - 1000).tobytes()
save(ds, "pet.dcm")
# A static NM image (unsigned samples).
ds = pydicom.dcmread(os.path.join(corpus, "CT_small.dcm"))
ds.SOPClassUID, ds.Modality = "1.2.840.10008.5.1.4.1.1.20", "NM"
ds.ImageType = ["ORIGINAL", "PRIMARY", "STATIC"]
ds.PixelRepresentation = 0
del ds.PixelPaddingValue
save(ds, "nm.dcm")
# RT Dose slices: the first three planes of a dose grid, each its own one-frame file at its own position.
ds = pydicom.dcmread(os.path.join(corpus, "rtdose.dcm"))
grid = ds.pixel_array
offsets = [float(v) for v in ds.GridFrameOffsetVector]
x, y, z = (float(v) for v in ds.ImagePositionPatient)
del ds.NumberOfFrames
ds.GridFrameOffsetVector = [0]
for k in range(3):
    ds.PixelData = grid[k].astype("<u4").tobytes()
    ds.ImagePositionPatient = ["%.6f" % x, "%.6f" % y, "%.6f" % (z + offsets[k])]
    ds.SOPInstanceUID = "1.2.826.0.1.3680043.10.1011.98.%d" % (k + 1)
    save(ds, "dose%d.dcm" % k)
# The third slice moved across its plane: no grid holds it with the other two.
ds.ImagePositionPatient = ["%.6f" % (x + 3), "%.6f" % y, "%.6f" % (z + offsets[2])]
save(ds, "dose_aside.dcm")
