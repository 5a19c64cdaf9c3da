#!/usr/bin/python3
"""Writes a CT header of about N top-level elements: the usual patient, study and image elements and,
to make up the count, private LO elements in odd groups (each block under its own creator), every
tenth of them empty.

usage: make_large_header.py OUTFILE N
"""
import sys

from bench_inputs import new_dataset, save
from pydicom.uid import generate_uid

out, wanted = sys.argv[1], int(sys.argv[2])
ds = new_dataset()
ds.SpecificCharacterSet = "ISO_IR 100"
ds.StudyInstanceUID = generate_uid()
ds.SeriesInstanceUID = generate_uid()
ds.StudyDate = "20240131"
ds.StudyTime = "101530.25"
ds.PatientName = "Bench^Header"
ds.PatientID = "H1"
ds.ReferringPhysicianName = "Ref^Doc"
ds.Rows = ds.Columns = 2
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = "MONOCHROME2"
ds.BitsAllocated = ds.BitsStored = 16
ds.HighBit = 15
ds.PixelRepresentation = 0
ds.PixelData = bytes(8)

count = len(ds) + len(ds.file_meta)
group = 0x0009
while count < wanted:
    for block in range(0x10, 0x100):
        if count >= wanted:
            break
        ds.add_new((group << 16) | block, "LO", "BENCH %04X %02X" % (group, block))
        count += 1
        for low in range(0x100):
            if count >= wanted:
                break
            value = "" if low % 10 == 0 else "value %d" % count
            ds.add_new((group << 16) | (block << 8) | low, "LO", value)
            count += 1
    group += 2
save(ds, out, in_place=True)
