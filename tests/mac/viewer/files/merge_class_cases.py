#!/usr/bin/python3
"""Writes the single-frame inputs pydicom's corpus lacks for the merged files' classes, from its files:
an ultrasound colour image with a frame time, the same image stored plane by plane, a PET image with
samples below 0 and a static NM image.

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
