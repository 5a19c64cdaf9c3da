"""What the tests' pydicom scripts write at the head of every file: a new instance with its meta
group, or the meta group of a data set that already names its SOP class and instance; and the plain
grey pixels of an image.

A script in a folder below tests/ imports it after putting tests/ on its path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
"""
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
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


def attach_meta(ds, syntax):
    """Gives the data set the meta group of its own SOP class and instance in the transfer syntax."""
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = ds.SOPClassUID
    meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    meta.TransferSyntaxUID = syntax
    ds.file_meta = meta


def grey_pixels(ds, rows, columns, bits, pixels, stored=None):
    """Gives the data set one plane of unsigned MONOCHROME2 samples, `bits` allocated and `stored` (all
    of them unless said) stored, whose pixel data is the bytes given."""
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows, ds.Columns = rows, columns
    ds.BitsAllocated = bits
    ds.BitsStored = bits if stored is None else stored
    ds.HighBit = ds.BitsStored - 1
    ds.PixelRepresentation = 0
    ds.PixelData = pixels
