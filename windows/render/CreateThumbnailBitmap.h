// Square pictures of a frame for the series thumbnails and the open-file preview: the image fitted into
// the square with its aspect kept, centred, rendered like on screen and handed over as a 32-bit bitmap.
#pragma once

class CBitmap;
class CDicomHeader;
class MCImage;

// Fills pBitmap with a new size x size 32-bit bitmap of the image; true on success. The image is copied,
// never changed; pHeader (may be null) gives the MONOCHROME1 test and VOI LUT item 0. On failure the
// bitmap keeps what it held, cleared to black.
bool CreateThumbnailBitmap(CBitmap* pBitmap, CDicomHeader* pHeader, MCImage* pImage, int size);
