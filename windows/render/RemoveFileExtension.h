// The base name the exports give the files they make from a DICOM file's path.
#pragma once

#include "CString.h"

// The file name without its folder and without an extension of 3 or 4 characters that does not read as
// a nonzero number: CT000123.dcm gives CT000123, while UID-like names (1.2.840.1234) and IMG.0001 keep
// their last part, as do 2-character extensions (archive.tar.gz).
CString RemoveFileExtension(const CString& strPath);
