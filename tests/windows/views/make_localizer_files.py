"""Files of the localizer line tests, in one study, and where their planes cut each other.

  make_localizer_files.py FOLDER

writes FOLDER/ct/IM%02d.dcm (20 axial CT slices, 64 x 64 pixels of 0.5 mm, 2 mm apart), FOLDER/sag/SAG%d.dcm
(3 sagittal MR slices, 128 x 128 pixels whose rows lie 0.8 mm apart and columns 0.4 mm apart),
FOLDER/scout.dcm (a coronal CT scout whose rows lie 1 mm and columns 0.5 mm apart), FOLDER/usvol.dcm (an enhanced ultrasound volume of two volumes of 20 axial frames, each frame's
position in its functional groups) and FOLDER/expected.txt: for every CT slice ("ct", index) and
every ultrasound frame ("us", index) the ends of its cut with the first sagittal slice, in that
slice's stored pixels, and for every CT slice ("scout", index) its cut with the scout, as worked out
with numpy ("none" when they do not cut).
"""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../.."))
sys.path.insert(0, os.path.join(here, "../../core/series"))
from dicom_fixtures import new_instance  # noqa: E402
from plane_reference import cut  # noqa: E402

CT, MR, US_VOLUME = "1.2.840.10008.5.1.4.1.1.2", "1.2.840.10008.5.1.4.1.1.4", "1.2.840.10008.5.1.4.1.1.6.2"
STUDY = "1.2.826.0.1.3680043.8.498.4040"


def study(ds, modality, series_uid):
    ds.PatientName, ds.PatientID = "Localizer^Test", "L1"
    ds.StudyInstanceUID, ds.StudyID, ds.StudyDate = STUDY, "7", "20240102"
    ds.StudyDescription = "Localizer lines"
    ds.SeriesInstanceUID, ds.Modality = series_uid, modality
    ds.FrameOfReferenceUID = STUDY + ".9"


def pixels(ds, rows, cols, frames=1, bits=16):
    ds.Rows, ds.Columns = rows, cols
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated = ds.BitsStored = bits
    ds.HighBit, ds.PixelRepresentation = bits - 1, 0
    dtype = np.uint16 if bits == 16 else np.uint8
    ds.PixelData = (np.arange(rows * cols * frames) % 200).astype(dtype).tobytes()


def save(ds, path):
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def ds_text(values):
    return "\\".join("%g" % v for v in values)


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "ct"), exist_ok=True)
    os.makedirs(os.path.join(out, "sag"), exist_ok=True)
    planes = {}

    for k in range(20):
        path = os.path.join(out, "ct", "IM%02d.dcm" % k)
        ds = new_instance(CT, path=path)
        study(ds, "CT", STUDY + ".1")
        ds.InstanceNumber = k + 1
        ds.ImagePositionPatient = [-16.0, -16.0, 20.0 - 2 * k]
        ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
        ds.PixelSpacing = [0.5, 0.5]
        ds.SliceThickness = 2.0
        pixels(ds, 64, 64)
        save(ds, path)
        planes[("ct", k)] = (ds_text(ds.ImagePositionPatient), "1\\0\\0\\0\\1\\0", "0.5\\0.5", 64, 64)

    for k in range(3):
        path = os.path.join(out, "sag", "SAG%d.dcm" % k)
        ds = new_instance(MR, path=path)
        study(ds, "MR", STUDY + ".2")
        ds.InstanceNumber = k + 1
        ds.ImagePositionPatient = [2.0 + 3 * k, -30.0, 40.0]
        ds.ImageOrientationPatient = [0, 1, 0, 0, 0, -1]
        ds.PixelSpacing = [0.8, 0.4]
        pixels(ds, 128, 128)
        save(ds, path)
        if k == 0:
            target = (ds_text(ds.ImagePositionPatient), "0\\1\\0\\0\\0\\-1", "0.8\\0.4", 128, 128)

    # A coronal scout of the CT, its rows 1 mm apart and its columns 0.5 mm apart.
    path = os.path.join(out, "scout.dcm")
    ds = new_instance(CT, path=path)
    study(ds, "CT", STUDY + ".4")
    ds.ImageType = ["ORIGINAL", "PRIMARY", "LOCALIZER"]
    ds.ImagePositionPatient = [-30.0, 0.5, 30.0]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 0, -1]
    ds.PixelSpacing = [1.0, 0.5]
    pixels(ds, 80, 120)
    save(ds, path)
    scout = (ds_text(ds.ImagePositionPatient), "1\\0\\0\\0\\0\\-1", "1\\0.5", 80, 120)

    path = os.path.join(out, "usvol.dcm")
    ds = new_instance(US_VOLUME, path=path)
    study(ds, "US", STUDY + ".3")
    ds.NumberOfFrames = 40
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = [1.0, 1.0]
    ds.SliceThickness = 1.0
    frames = []
    for f in range(40):
        volume, k = divmod(f, 20)
        z = 10.0 - k if volume == 0 else -5.0 - 1.5 * k
        item, content, position, in_volume = Dataset(), Dataset(), Dataset(), Dataset()
        content.DimensionIndexValues = [volume + 1, k + 1, 1]
        item.FrameContentSequence = Sequence([content])
        position.ImagePositionPatient = [-16.0, -16.0, z]
        item.PlanePositionSequence = Sequence([position])
        in_volume.ImagePositionVolume = [0, 0, float(k)]
        item.PlanePositionVolumeSequence = Sequence([in_volume])
        frames.append(item)
        planes[("us", f)] = (ds_text([-16.0, -16.0, z]), "1\\0\\0\\0\\1\\0", "1\\1", 32, 32)
    ds.PerFrameFunctionalGroupsSequence = Sequence(frames)
    pixels(ds, 32, 32, 40, bits=8)
    save(ds, path)

    with open(os.path.join(out, "expected.txt"), "w") as f:
        for (name, index), plane in sorted(planes.items()):
            line = "|".join(str(v) for v in target + plane)
            f.write("%s %d %s\n" % (name, index, cut(line)))
        for k in range(20):
            line = "|".join(str(v) for v in scout + planes[("ct", k)])
            f.write("scout %d %s\n" % (k, cut(line)))


main()
