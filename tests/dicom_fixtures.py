"""What the tests' pydicom scripts write at the head of every file: a new instance with its meta
group (alone, or for a patient in a new study), or the meta group of a data set that already names
its SOP class and instance; the files of pydicom's own corpus to read; the plain
grey pixels of an image; the bytes of a file written by hand around a value too large to build in
memory; a DICOMDIR's directory record; and any values given by keyword.

A script in a folder below tests/ imports it after putting tests/ on its path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
"""
import os

from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.filebase import DicomBytesIO
from pydicom.filewriter import write_dataset, write_file_meta_info
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

SECONDARY_CAPTURE = "1.2.840.10008.5.1.4.1.1.7"


def new_instance(sop_class=SECONDARY_CAPTURE, syntax=ExplicitVRLittleEndian, path=None):
    """A data set of the SOP class with a new instance UID, in the data set and its meta group.
    With a path it is a FileDataset with an empty preamble, as a file read from disc would be."""
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop_class
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = syntax
    if path is None:
        ds = Dataset()
        ds.file_meta = meta
    else:
        ds = FileDataset(path, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    return ds


def new_study_instance(patient_name, patient_id, sop_class=SECONDARY_CAPTURE, modality="OT",
                       syntax=ExplicitVRLittleEndian):
    """new_instance of the modality for the patient, in a new study and series."""
    ds = new_instance(sop_class, syntax)
    ds.Modality = modality
    ds.PatientName = patient_name
    ds.PatientID = patient_id
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    return ds


def pydicom_corpus():
    """(name, path) of each .dcm file of pydicom's test corpus, in name order."""
    import pydicom

    corpus = os.path.join(os.path.dirname(pydicom.__file__), "data", "test_files")
    for entry in sorted(os.listdir(corpus)):
        if entry.endswith(".dcm"):
            yield entry, os.path.join(corpus, entry)


def attach_meta(ds, syntax):
    """Gives the data set the meta group of its own SOP class and instance in the transfer syntax."""
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = ds.SOPClassUID
    meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    meta.TransferSyntaxUID = syntax
    ds.file_meta = meta


def set_values(ds, **values):
    """Sets the values given by keyword (PatientName="DOE^JOHN", ...) on the data set and gives it back."""
    for key, value in values.items():
        setattr(ds, key, value)
    return ds


def grey_image(ds, rows, columns, allocated, stored=None, signed=False):
    """Describes one plane of MONOCHROME2 samples of `allocated` bits, `stored` of them used (all when
    not given), the high bit the top stored one; signed or unsigned."""
    stored = stored or allocated
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows, ds.Columns = rows, columns
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = allocated, stored, stored - 1
    ds.PixelRepresentation = 1 if signed else 0


def grey_pixels(ds, rows, columns, bits, pixels):
    """Gives the data set one plane of unsigned MONOCHROME2 samples, `bits` allocated and stored, whose
    pixel data is the bytes given."""
    grey_image(ds, rows, columns, bits)
    ds.PixelData = pixels


def element_bytes(ds, implicit=False):
    """The data set's elements in little endian, explicit or implicit VR, without preamble or meta group."""
    buffer = DicomBytesIO()
    buffer.is_little_endian = True
    buffer.is_implicit_VR = implicit
    write_dataset(buffer, ds)
    return buffer.getvalue()


def file_start(meta):
    """The preamble, "DICM" and the meta group: what a file written by hand starts with."""
    buffer = DicomBytesIO()
    buffer.is_little_endian = True
    buffer.is_implicit_VR = False
    write_file_meta_info(buffer, meta, enforce_standard=True)
    return b"\0" * 128 + b"DICM" + buffer.getvalue()


def around_private_value(syntax, creator, patient_name, patient_id, pixels):
    """The two data sets a file with a large private value (0009,1010) is written between: the head
    (a new secondary capture instance of the syntax, OT, the private creator (0009,0010)) and the
    tail (patient, new study and series, an 8 x 8 grey image of 8 bits with the pixel bytes given)."""
    head = new_instance(syntax=syntax)
    head.Modality = "OT"
    head.add_new(0x00090010, "LO", creator)
    tail = Dataset()
    tail.PatientName = patient_name
    tail.PatientID = patient_id
    tail.StudyInstanceUID = generate_uid()
    tail.SeriesInstanceUID = generate_uid()
    grey_pixels(tail, 8, 8, 8, pixels)
    return head, tail


def directory_record(kind, **values):
    """A DICOMDIR record of the kind (PATIENT, STUDY, SERIES, IMAGE ...), in use, with zero offsets to
    be filled in once the records' places are known, and the values given by keyword."""
    item = Dataset()
    item.OffsetOfTheNextDirectoryRecord = 0
    item.RecordInUseFlag = 0xFFFF
    item.OffsetOfReferencedLowerLevelDirectoryEntity = 0
    item.DirectoryRecordType = kind
    return set_values(item, **values)
