"""Files of the measurement tool tests: a 96 x 96 CT of uneven values with 0.5 mm pixels and a rescale,
whose regions numpy measures; and statistics of a file's pixels under a mask, as numpy computes them."""
import sys

import numpy as np
import pydicom
from pydicom.pixel_data_handlers.util import apply_modality_lut


def make(out):
    import os
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from make_view_files import CT, write  # noqa: E402
    rng = np.random.default_rng(37)
    img = rng.integers(0, 4000, size=(96, 96), dtype=np.uint16)
    write(os.path.join(out, "ramp.dcm"), CT, "CT", pixels=img.tobytes(), size=(96, 96),
          spacing=("0.5", "0.5"), rescale=("2", "-1000"))


def stats(dicom, mask):
    ds = pydicom.dcmread(dicom)
    values = apply_modality_lut(ds.pixel_array, ds).astype(np.float64)
    m = np.fromfile(mask, dtype=np.uint8).reshape(values.shape) != 0
    v = values[m]
    print(v.min(), v.max(), repr(v.mean()), repr(v.std()), int(m.sum()))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        stats(sys.argv[2], sys.argv[3])
