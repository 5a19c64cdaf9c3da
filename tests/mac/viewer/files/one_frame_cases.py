#!/usr/bin/python3
"""Multi-frame objects that keep values once a frame, for the one-frame copies' tests, and the check of
those copies.

usage: one_frame_cases.py make CORPUS OUTDIR
  writes OUTDIR/labels.dcm (a multi-frame grey secondary capture with a Frame Label Vector the Frame
  Increment Pointer names), OUTDIR/cine.dcm (an ultrasound multi-frame with a Frame Time Vector),
  OUTDIR/enhanced_mr.dcm (an Enhanced MR with shared and per-frame functional groups) and
  OUTDIR/nm.dcm (an NM multi-frame with its vectors).
usage: one_frame_cases.py check MANIFEST
  MANIFEST holds "input<TAB>route@in:K<TAB>output" lines: output is the one-frame copy of frame K of
  input. Prints "route<TAB>input<TAB>FAIL<TAB>what" for each value of the copy that is not frame K's,
  "route<TAB>input<TAB>ok<TAB>-" otherwise.
"""
import sys
import warnings

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.tag import Tag
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

warnings.simplefilter("ignore")

# Elements that hold one value a frame when they hold as many values as there are frames.
VECTORS = [0x00181065, 0x00182002, 0x00182003, 0x00182004, 0x00182005, 0x00540010, 0x00540020,
           0x00540030, 0x00540050, 0x00540060, 0x00540070, 0x00540080, 0x00540090, 0x00540100]


def base(sop_class, modality, frames, rows=8, cols=6):
    d = Dataset()
    d.file_meta = FileMetaDataset()
    d.file_meta.MediaStorageSOPClassUID = sop_class
    d.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    d.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    d.SOPClassUID, d.SOPInstanceUID = sop_class, d.file_meta.MediaStorageSOPInstanceUID
    d.StudyInstanceUID, d.SeriesInstanceUID = generate_uid(), generate_uid()
    d.PatientName, d.PatientID, d.PatientBirthDate, d.PatientSex = "FRAMES^ONE", "F1", "19700101", "O"
    d.StudyDate, d.StudyTime, d.AccessionNumber, d.ReferringPhysicianName = "20240101", "120000", "", ""
    d.StudyID, d.SeriesNumber, d.InstanceNumber, d.Modality = "1", 1, 1, modality
    d.Manufacturer, d.Laterality, d.PatientOrientation = "MAKER", "", ""
    d.Rows, d.Columns, d.SamplesPerPixel, d.PhotometricInterpretation = rows, cols, 1, "MONOCHROME2"
    d.NumberOfFrames = frames
    return d


def grey(d, frames, bits):
    d.BitsAllocated = d.BitsStored = bits
    d.HighBit, d.PixelRepresentation = bits - 1, 0
    kind = np.uint8 if bits == 8 else np.uint16
    # Each frame's samples start at its number times 10, so that a frame shows which one it is.
    pixels = np.concatenate([np.arange(d.Rows * d.Columns) % 7 + 10 * k for k in range(frames)])
    d.PixelData = pixels.astype(kind).tobytes()


def save(d, path):
    d.is_little_endian, d.is_implicit_VR = True, False
    d.save_as(path, write_like_original=False)


def make(out):
    # Multi-frame Grayscale Byte Secondary Capture with frame labels.
    d = base("1.2.840.10008.5.1.4.1.1.7.2", "OT", 4)
    d.ConversionType, d.ImageType = "WSD", ["DERIVED", "SECONDARY"]
    d.BurnedInAnnotation, d.PresentationLUTShape = "NO", "IDENTITY"
    d.RescaleIntercept, d.RescaleSlope, d.RescaleType = 0, 1, "US"
    d.FrameLabelVector = ["first", "second", "third", "fourth"]
    d.FrameIncrementPointer = Tag(0x0018, 0x2002)
    grey(d, 4, 8)
    save(d, out + "/labels.dcm")

    # Ultrasound Multi-frame with a Frame Time Vector.
    d = base("1.2.840.10008.5.1.4.1.1.3.1", "US", 5)
    d.ImageType = ["ORIGINAL", "PRIMARY"]
    d.FrameTimeVector = [0, 33.3, 33.4, 40, 50]
    d.FrameIncrementPointer = Tag(0x0018, 0x1065)
    d.LossyImageCompression = "00"
    grey(d, 5, 8)
    save(d, out + "/cine.dcm")

    # NM multi-frame: the energy window, detector and angular view vectors each frame's.
    d = base("1.2.840.10008.5.1.4.1.1.20", "NM", 4)
    d.ImageType = ["ORIGINAL", "PRIMARY", "TOMO", "EMISSION"]
    d.FrameIncrementPointer = [Tag(0x0054, 0x0010), Tag(0x0054, 0x0020), Tag(0x0054, 0x0090)]
    d.EnergyWindowVector, d.NumberOfEnergyWindows = [1, 1, 1, 1], 1
    d.DetectorVector, d.NumberOfDetectors = [1, 2, 1, 2], 2
    d.AngularViewVector = [1, 1, 2, 2]
    detectors = []
    for k in range(2):
        item = Dataset()
        item.FocalDistance, item.ZoomFactor = [0], [1 + k, 1 + k]
        detectors.append(item)
    d.DetectorInformationSequence = Sequence(detectors)
    d.NumberOfRotations = 1
    grey(d, 4, 16)
    save(d, out + "/nm.dcm")

    # Enhanced MR with its groups: pixel measures and orientation shared, each frame's own position,
    # content and value mapping in its item.
    frames = 3
    d = base("1.2.840.10008.5.1.4.1.1.4.1", "MR", frames)
    d.ImageType = ["ORIGINAL", "PRIMARY", "M", "NONE"]
    d.ContentDate, d.ContentTime, d.AcquisitionDateTime = "20240101", "120000", "20240101120000"
    d.InstanceNumber, d.PixelPresentation, d.VolumetricProperties = 1, "MONOCHROME", "VOLUME"
    d.VolumeBasedCalculationTechnique, d.ComplexImageComponent = "NONE", "MAGNITUDE"
    d.AcquisitionContrast, d.BurnedInAnnotation, d.LossyImageCompression = "T1", "NO", "00"
    d.FrameOfReferenceUID, d.PositionReferenceIndicator = generate_uid(), ""
    d.ContentQualification, d.ImagedNucleus, d.MagneticFieldStrength = "PRODUCT", "1H", 1.5
    d.ResonantNucleus, d.KSpaceFiltering, d.ApplicableSafetyStandardAgency = "1H", "NONE", "IEC"
    d.DimensionOrganizationType = "3D"
    organisation = generate_uid()
    d.DimensionOrganizationSequence = Sequence([Dataset()])
    d.DimensionOrganizationSequence[0].DimensionOrganizationUID = organisation
    index = Dataset()
    index.DimensionOrganizationUID = organisation
    index.DimensionIndexPointer = Tag(0x0020, 0x9057)
    index.FunctionalGroupPointer = Tag(0x0020, 0x9111)
    d.DimensionIndexSequence = Sequence([index])
    shared = Dataset()
    m = Dataset()
    m.PixelSpacing, m.SliceThickness = [0.9, 0.9], 2
    shared.PixelMeasuresSequence = Sequence([m])
    o = Dataset()
    o.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    shared.PlaneOrientationSequence = Sequence([o])
    d.SharedFunctionalGroupsSequence = Sequence([shared])
    items = []
    for k in range(frames):
        f = Dataset()
        c = Dataset()
        c.FrameAcquisitionDateTime, c.FrameReferenceDateTime = "20240101120000", "20240101120000"
        c.FrameAcquisitionDuration, c.StackID, c.InStackPositionNumber = 10, "1", k + 1
        c.DimensionIndexValues = [k + 1]
        f.FrameContentSequence = Sequence([c])
        p = Dataset()
        p.ImagePositionPatient = [-100, -100, 5 * k - 20]
        f.PlanePositionSequence = Sequence([p])
        v = Dataset()
        v.WindowCenter, v.WindowWidth = 100 + k, 200 + k
        f.FrameVOILUTSequence = Sequence([v])
        items.append(f)
    d.PerFrameFunctionalGroupsSequence = Sequence(items)
    grey(d, frames, 16)
    save(d, out + "/enhanced_mr.dcm")


def frames_of(d):
    return int(d.get("NumberOfFrames", 1) or 1)


def normal(orientation):
    r, c = np.array(orientation[:3], float), np.array(orientation[3:], float)
    return np.cross(r, c)


def check_copy(src, k, out):
    """What in `out` is not frame k of `src`."""
    bad = []
    n = frames_of(src)
    if frames_of(out) != 1:
        bad.append("NumberOfFrames %s" % out.get("NumberOfFrames"))
    # The frame's plane: RT Dose along the normal by its offset, a one-value offset vector.
    if "GridFrameOffsetVector" in src and len(src.GridFrameOffsetVector) == n:
        offsets = [float(v) for v in src.GridFrameOffsetVector]
        want = np.array(src.ImagePositionPatient, float) + (offsets[k] - offsets[0]) * normal(
            [float(v) for v in src.ImageOrientationPatient])
        got = np.array(out.ImagePositionPatient, float)
        if np.abs(want - got).max() > 1e-3:
            bad.append("ImagePositionPatient %s, frame %d lies at %s" % (list(got), k, list(want)))
        # Offsets take two values or more: one plane says where it lies by its position alone.
        if "GridFrameOffsetVector" in out or "FrameIncrementPointer" in out:
            bad.append("GridFrameOffsetVector %s" % out.get("GridFrameOffsetVector"))
    named = src.get("FrameIncrementPointer")
    named = [] if named is None else list(named) if isinstance(named, pydicom.multival.MultiValue) else [named]
    for tag in set(VECTORS) | {int(t) for t in named}:
        # NM indexes are numbered again from 1 over what the copy holds, and checked so below.
        if tag == 0x3004000C or tag not in src or tag >> 16 == 0x0054:
            continue
        values = src[tag].value
        values = list(values) if isinstance(values, (pydicom.multival.MultiValue, list)) else [values]
        if len(values) != n:
            continue
        got = out[tag].value if tag in out else None
        got = list(got) if isinstance(got, (pydicom.multival.MultiValue, list)) else [got]
        if [str(v) for v in got] != [str(values[k])]:
            bad.append("%s %s, frame %d's is %s" % (src[tag].keyword, got, k, values[k]))
    if src.Modality == "NM":
        for vector, count in ((0x00540010, 0x00540011), (0x00540020, 0x00540021)):
            if out.get(vector) is None or [int(out[vector].value) if not isinstance(out[vector].value, list)
                                           else int(out[vector].value[0])] != [1] or out.get(count).value != 1:
                bad.append("%s is not the one index 1 of its count" % Tag(vector))
        items = out.get("DetectorInformationSequence")
        if items is None or len(items) != 1 or items[0] != src.DetectorInformationSequence[src.DetectorVector[k] - 1]:
            bad.append("DetectorInformationSequence is not frame %d's detector" % k)
        if list(out.get(0x00540090).value if isinstance(out.get(0x00540090).value, list)
                else [out.get(0x00540090).value]) != [src.AngularViewVector[k]]:
            bad.append("AngularViewVector is not frame %d's" % k)
    if "PerFrameFunctionalGroupsSequence" in src and src.SOPClassUID.startswith("1.2.840.10008.5.1.4.1.1.4.1"):
        items = out.get("PerFrameFunctionalGroupsSequence")
        if items is None or len(items) != 1 or items[0] != src.PerFrameFunctionalGroupsSequence[k]:
            bad.append("per-frame groups are not frame %d's item" % k)
        if out.get("SharedFunctionalGroupsSequence") != src.SharedFunctionalGroupsSequence:
            bad.append("shared groups changed")
    a = src.pixel_array if n > 1 else src.pixel_array[None]
    if not np.array_equal(out.pixel_array, a[k]):
        bad.append("pixels are not frame %d's" % k)
    return bad


def check(manifest):
    for line in open(manifest):
        line = line.rstrip("\n")
        if not line:
            continue
        inp, route, out = line.split("\t")[:3]
        k = int(route.split("@in:")[1])
        bad = check_copy(pydicom.dcmread(inp), k, pydicom.dcmread(out))
        for b in bad:
            print("%s\t%s\tFAIL\t%s" % (route, inp, b))
        if not bad:
            print("%s\t%s\tok\t-" % (route, inp))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[3])
    else:
        check(sys.argv[2])
