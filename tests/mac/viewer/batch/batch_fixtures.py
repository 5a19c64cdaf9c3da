"""Fixtures and checks of the batch windows' tests, with pydicom.

    make FOLDER FILE...   writes every FILE, given as "relative/path,key=value,key=value,...": the keys of
                          viewer_fixtures.py's image, and
                            instance=N     Instance Number
                            media=UID      Media Storage SOP Instance UID unlike the SOP Instance UID
                            nested=NAME    a Referenced Patient Sequence whose item holds Patient's Name NAME
                                           and, one level deeper, a Source Image Sequence item holding it too
                            birth=         an empty Patient's Birth Date (any value of the image keys works)
                            nopixels=1     no pixel data, Photometric Interpretation or pixel description
                            waveform=1     a Waveform Sequence and no pixel data
                            nometa=1       no preamble and no meta group (implicit VR little endian)
                            syntax=UID     the transfer syntax (big endian 1.2.840.10008.1.2.2 re-encodes)
    uids FILE...          one JSON record per file: study, series, sop, media (None without a meta group),
                          frames, instance, problems (what pydicom found wrong: UIDs that are not valid,
                          pixel data that does not decode to the frames' shape)
    sameframes SOURCE FILE...
                          JSON list: whether the pixels of each one-frame FILE equal frame i of SOURCE
    values FILE TAG       JSON list of every value of TAG ("ggggeeee") in the file, at any depth, as
                          raw bytes decoded Latin-1
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))

import pydicom
from pydicom.dataset import Dataset
from pydicom.uid import UID
from viewer_fixtures import image


def make(folder, spec):
    parts = spec.split(",")
    path = os.path.join(folder, parts[0])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    opts = dict(p.split("=", 1) for p in parts[1:])
    own = {k: opts.pop(k) for k in ("instance", "media", "nested", "nopixels", "waveform", "nometa", "syntax") if k in opts}
    image(path, [f"{k}={v}" for k, v in opts.items()])
    ds = pydicom.dcmread(path)
    if "instance" in own:
        ds.InstanceNumber = int(own["instance"])
    if "media" in own:
        ds.file_meta.MediaStorageSOPInstanceUID = own["media"]
    if "nested" in own:
        inner = Dataset()
        inner.ReferencedSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
        inner.ReferencedSOPInstanceUID = "1.2.3.99"
        inner.PatientName = own["nested"]
        item = Dataset()
        item.PatientName = own["nested"]
        item.SourceImageSequence = [inner]
        ds.ReferencedPatientSequence = [item]
    if "nopixels" in own or "waveform" in own:
        for kw in ("PixelData", "Rows", "Columns", "BitsAllocated", "BitsStored", "HighBit",
                   "PixelRepresentation", "SamplesPerPixel", "PhotometricInterpretation", "NumberOfFrames"):
            if kw in ds:
                delattr(ds, kw)
    if "waveform" in own:
        wave = Dataset()
        wave.NumberOfWaveformChannels = 1
        wave.NumberOfWaveformSamples = 4
        wave.SamplingFrequency = "100"
        wave.WaveformBitsAllocated = 16
        wave.WaveformSampleInterpretation = "SS"
        wave.WaveformData = b"\0\1" * 4
        ds.WaveformSequence = [wave]
    if "syntax" in own:
        ds.file_meta.TransferSyntaxUID = own["syntax"]
        ds.is_little_endian = own["syntax"] != "1.2.840.10008.1.2.2"
        ds.is_implicit_VR = own["syntax"] == "1.2.840.10008.1.2"
    if "nometa" in own:
        ds.is_little_endian, ds.is_implicit_VR = True, True
        del ds.file_meta
        ds.preamble = None
        ds.save_as(path, write_like_original=True)
        return
    # Written as it stands where the meta group must differ from the data set (a fresh write copies
    # the SOP Instance UID into it).
    ds.save_as(path, write_like_original="media" in own)


def uids(path):
    ds = pydicom.dcmread(path, force=True)
    meta = getattr(ds, "file_meta", None)
    media = meta.get("MediaStorageSOPInstanceUID") if meta is not None else None
    problems = []
    for name, value in (("study", ds.get("StudyInstanceUID")), ("series", ds.get("SeriesInstanceUID")),
                        ("sop", ds.get("SOPInstanceUID")), ("media", media)):
        if value is not None and not UID(str(value)).is_valid:
            problems.append(f"{name} {value} is not a valid UID")
    frames = int(ds.get("NumberOfFrames", 1) or 1)
    if media is None:  # a file without meta group is implicit VR little endian
        ds.file_meta = pydicom.dataset.FileMetaDataset()
        ds.file_meta.TransferSyntaxUID = pydicom.uid.ImplicitVRLittleEndian
    if "PixelData" in ds:
        try:
            shape = ds.pixel_array.shape
            if shape[0 if frames > 1 else -1] != (frames if frames > 1 else ds.Columns):
                problems.append(f"pixel shape {shape} for {frames} frames")
        except Exception as e:  # the decoder's own complaint is the finding
            problems.append(f"pixels: {e}")
    return {"path": path, "study": ds.get("StudyInstanceUID"), "series": ds.get("SeriesInstanceUID"),
            "sop": ds.get("SOPInstanceUID"), "media": None if media is None else str(media), "frames": frames,
            "instance": None if "InstanceNumber" not in ds else int(ds.InstanceNumber), "problems": problems}


def values(path, tag):
    ds = pydicom.dcmread(path, force=True)
    found = []

    def walk(d):
        for t in list(d.keys()):
            raw = d.get_item(t)  # before conversion, so the stored bytes are seen
            if t == int(tag, 16):
                found.append(raw.value.decode("latin-1") if isinstance(raw.value, bytes) else str(raw.value))
            elif d[t].VR == "SQ":
                for item in d[t].value:
                    walk(item)

    walk(ds)
    return found


def sameframes(source, files):
    frames = pydicom.dcmread(source).pixel_array
    if int(pydicom.dcmread(source).get("NumberOfFrames", 1) or 1) == 1:
        frames = frames[None]
    out = []
    for i, f in enumerate(files):
        try:
            out.append(bool((pydicom.dcmread(f).pixel_array == frames[i]).all()))
        except Exception:
            out.append(False)
    return out


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        for spec in sys.argv[3:]:
            make(sys.argv[2], spec)
    elif command == "uids":
        print(json.dumps([uids(p) for p in sys.argv[2:]], default=str))
    elif command == "sameframes":
        print(json.dumps(sameframes(sys.argv[2], sys.argv[3:])))
    elif command == "values":
        print(json.dumps(values(sys.argv[2], sys.argv[3])))
