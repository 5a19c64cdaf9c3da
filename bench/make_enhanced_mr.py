#!/usr/bin/python3
"""Writes an enhanced MR file of N frames (tiny 4 x 4 frames, full functional groups per frame).

usage: make_enhanced_mr.py OUTFILE FRAMES
"""
import sys

import numpy as np
from bench_inputs import grey16, new_dataset, save
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.uid import generate_uid

out, frames = sys.argv[1], int(sys.argv[2])
ds = new_dataset("1.2.840.10008.5.1.4.1.1.4.1", "MR")
ds.SpecificCharacterSet = "ISO_IR 100"
ds.StudyInstanceUID = generate_uid()
ds.SeriesInstanceUID = generate_uid()
ds.PatientName = "Bench^Enhanced"
ds.PatientID = "B1"
grey16(ds, 4, 4, False)
ds.NumberOfFrames = frames
shared = Dataset()
measures = Dataset()
measures.PixelSpacing = ["0.5", "0.5"]
measures.SliceThickness = "1.0"
shared.PixelMeasuresSequence = Sequence([measures])
ds.SharedFunctionalGroupsSequence = Sequence([shared])
per_frame = []
for i in range(frames):
    group = Dataset()
    position = Dataset()
    position.ImagePositionPatient = ["0", "0", str(i * 1.0)]
    orientation = Dataset()
    orientation.ImageOrientationPatient = ["1", "0", "0", "0", "1", "0"]
    content = Dataset()
    content.StackID = "1"
    content.InStackPositionNumber = i + 1
    content.DimensionIndexValues = [1, i + 1]
    voi = Dataset()
    voi.WindowCenter = "2048"
    voi.WindowWidth = "4096"
    group.PlanePositionSequence = Sequence([position])
    group.PlaneOrientationSequence = Sequence([orientation])
    group.FrameContentSequence = Sequence([content])
    group.FrameVOILUTSequence = Sequence([voi])
    per_frame.append(group)
ds.PerFrameFunctionalGroupsSequence = Sequence(per_frame)
ds.PixelData = np.zeros((frames, 4, 4), dtype=np.uint16).tobytes()
save(ds, out, in_place=True)
