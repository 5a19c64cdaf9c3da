"""Stored annotation helpers for the series tests, on pydicom.

make FOLDER  writes annotated files: in the older form (the root sequence in (3711,0010), no private
             creators, texts as LO, implicit VR little endian; with another maker word; with a frame
             item of another number) and in the creator form (explicit VR, defined lengths, our block
             after another maker's).
dump FILE    prints the file's transfer syntax, frame count, first pixels and its "QUILLMERE" private
             block as pydicom finds it under its creator, one line per object.
"""
import os
import sys

import numpy as np
import pydicom
from pydicom.dataelem import DataElement
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian, generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import SECONDARY_CAPTURE, new_instance  # noqa: E402

KINDS = [(0x10, "text"), (0x20, "arrow"), (0x30, "distance"), (0x40, "angle"), (0x50, "roi"),
         (0x60, "polyline"), (0x70, "cobb")]


class Writer:
    """Adds elements the way one of the two forms numbers them."""

    def __init__(self, creators):
        self.creators = creators

    def add(self, ds, group, low, vr, value):
        if self.creators:
            block = ds.private_block(group, "QUILLMERE", create=True)
            block.add_new(low, vr, value)
            elem = block[low]
        else:
            elem = DataElement((group << 16) | low, vr, value)
            ds.add(elem)
        if vr == "SQ" and not self.creators:
            # Without a creator an implicit VR reader knows a sequence only by its undefined length.
            elem.is_undefined_length = True
            for item in value:
                item.is_undefined_length_sequence_item = True
        return elem

    def obj(self, points=None, offsets=None, colour=None, text=None):
        item = Dataset()
        if points is not None:
            self.add(item, 0x3713, 0x10, "US", [v & 0xFFFF for v in points])
        if offsets is not None:
            self.add(item, 0x3713, 0x20, "US", [v & 0xFFFF for v in offsets])
        if colour is not None:
            self.add(item, 0x3713, 0x30, "UL", colour)
        if text is not None:
            self.add(item, 0x3713, 0x60, "LT" if self.creators else "LO", text)
        return item

    def frame_item(self, number, kinds):
        item = Dataset()
        item.add(DataElement(0x00081160, "IS", str(number)))
        for low, name in KINDS:
            self.add(item, 0x3715, low, "SQ", Sequence(kinds.get(name, [])))
        return item


def annotated(path, maker, numbers, creators=False, foreign_creator=False):
    """A 16 x 16, 2-frame image whose stored annotations hold good and malformed objects."""
    w = Writer(creators)
    ds = new_instance(SECONDARY_CAPTURE, ExplicitVRLittleEndian if creators else ImplicitVRLittleEndian, path=path)
    ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
    ds.PatientName, ds.PatientID, ds.Modality = "Stored^Annotations", "A1", "OT"
    ds.Rows, ds.Columns, ds.NumberOfFrames = 16, 16, 2
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    ds.PixelData = np.arange(512, dtype=np.uint16).astype(np.uint8).tobytes()
    if foreign_creator:
        # Another maker holds the first slot: ours moves to the next.
        ds.private_block(0x3711, "OTHERMAKER", create=True).add_new(0x10, "LO", "theirs")
    frame0 = {
        "text": [w.obj([0, 0], [5, -7], 0x0000FF, "hi"),
                 w.obj([0, 0], [1, 1], None, "no colour")],  # skipped: no colour
        "arrow": [w.obj([2, 3, 12, 13], [-4, 6], 0x00FF00)],
        "distance": [w.obj([1, 1, 4, 5, 3]), w.obj([1, 1, 4])],  # the second is too short
        "polyline": [w.obj([1, 2, 5, 6, 9], [2, 2])],  # two whole points and a half
    }
    frame1 = {"angle": [w.obj([8, 8, 14, 8, 8, 2], [0, 3])]}
    root = Dataset()
    root.add(DataElement(0x00080070, "LO", maker))
    root.add(DataElement(0x00081090, "LO", "Older"))
    root.add(DataElement(0x00181020, "LO", "1.0"))
    w.add(root, 0x3713, 0x10, "SQ", Sequence([w.frame_item(numbers[0], frame0), w.frame_item(numbers[1], frame1)]))
    w.add(ds, 0x3711, 0x10, "SQ", Sequence([root]))
    ds.is_little_endian, ds.is_implicit_VR = True, not creators
    ds.save_as(path, write_like_original=False)


def values(elem):
    v = elem.value
    if isinstance(v, (bytes, bytearray)):
        return ",".join(str(x) for x in np.frombuffer(v, dtype="<u2"))
    if isinstance(v, (list, pydicom.multival.MultiValue)):
        return ",".join(str(x) for x in v)
    return str(v)


def dump(path):
    ds = pydicom.dcmread(path)
    print("ts", ds.file_meta.TransferSyntaxUID)
    print("frames", int(ds.get("NumberOfFrames", 1)))
    try:
        pixels = ds.pixel_array
        if pixels.ndim == 2:
            pixels = pixels[np.newaxis]
        print("first pixels", ",".join(str(int(f.flat[0])) for f in pixels))
    except RuntimeError:
        print("first pixels not decodable here")
    print("3711 tags", " ".join("%08X" % int(e.tag) for e in ds if e.tag.group == 0x3711))
    try:
        block = ds.private_block(0x3711, "QUILLMERE")
    except KeyError:
        print("no block")
        return
    print("creator", ds[0x3711, block.block_start >> 8].value)
    root = block[0x10].value[0]
    print("maker", root.Manufacturer, "|", root[0x00081090].value, "|", root[0x00181020].value)
    for k, item in enumerate(root.private_block(0x3713, "QUILLMERE")[0x10].value):
        print("frame", k, "number", item.ReferencedFrameNumber)
        own = item.private_block(0x3715, "QUILLMERE")
        for low, name in KINDS:
            for entry in own[low].value:
                values_block = entry.private_block(0x3713, "QUILLMERE")
                parts = [name]
                for element, label in ((0x10, "points"), (0x20, "offsets"), (0x30, "colour"), (0x60, "text")):
                    if element in values_block:
                        elem = values_block[element]
                        text = elem.value if label == "text" else values(elem)
                        parts.append("%s[%s]=%s" % (label, elem.VR, text))
                print(" ", " ".join(parts))


def main():
    if sys.argv[1] == "make":
        out = sys.argv[2]
        annotated(os.path.join(out, "older.dcm"), "QUILLMERE", [0, 1])
        annotated(os.path.join(out, "foreign.dcm"), "OTHERMAKER", [0, 1])
        annotated(os.path.join(out, "misnumbered.dcm"), "QUILLMERE", [5, 1])
        annotated(os.path.join(out, "creators.dcm"), "QUILLMERE", [0, 1], creators=True, foreign_creator=True)
    else:
        dump(sys.argv[2])


if __name__ == "__main__":
    main()
