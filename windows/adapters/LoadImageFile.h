// Picks the viewer's own image loader by a file's extension, for File Open and the open-file preview.
#pragma once

#include "CString.h"

class MCImage;

// ".tif" and ".tiff" go to the TIFF loader, ".jp2" and ".j2k" to the JPEG 2000 loader (any case); a new
// image owned by the caller, or null for other extensions and for files those loaders refuse.
MCImage* LoadImageFile(const CString& strPath);
