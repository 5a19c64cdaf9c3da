"""What the benchmarks' input scripts share: a new data set with its file meta information, the 16-bit
grey pixel module, and writing a file under a temporary name so a cut-short run leaves no input behind."""
import os

from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

CT_IMAGE = "1.2.840.10008.5.1.4.1.1.2"


def new_dataset(sop_class=CT_IMAGE, modality="CT"):
    """A data set of the class, explicit VR little endian, with a fresh SOP Instance UID."""
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop_class
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
    ds.Modality = modality
    return ds


def grey16(ds, rows, columns, signed):
    """12 bits stored in 16, monochrome."""
    ds.Rows, ds.Columns = rows, columns
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 1 if signed else 0


def save(ds, path, in_place=False):
    """Writes the file; through PATH.part and a rename unless in_place."""
    ds.is_little_endian, ds.is_implicit_VR = True, False
    if in_place:
        ds.save_as(path, write_like_original=False)
        return
    ds.save_as(path + ".part", write_like_original=False)
    os.replace(path + ".part", path)
