// What the hex viewers show without a window: the bytes of a data set as the network services would
// send it, the viewer's own data set parsed back from them with one element per native frame, and the
// frames or fragments of a pixel data element that the frame viewer lists.
#pragma once

#include <cstdint>
#include <memory>

class CDicomFile;
class CDicomHeader;
class CDicomTag;

namespace HexViewerData
{
// The data set as the network services send it, serialised from a copy: the caller's file keeps its
// elements, its pixel data and its images. A malloc'ed buffer the caller frees; false (null, 0) on
// failure or without a file.
// When the pixel data cannot be brought in step, the elements as they stand (SerializeAsRead).
bool SerializeForViewer(CDicomFile* file, unsigned char*& buffer, unsigned long& size);
// The elements as they stand, in the data set's encoding, pixel data as held (as read, for a file read
// without images): what a file holds, without re-encoding anything. False without elements.
bool SerializeAsRead(CDicomHeader* file, unsigned char*& buffer, unsigned long& size);

// The data set parsed from those bytes without frame images (by the tolerant reader, as far as it gets,
// when the strict one refuses them; empty without bytes), with the frame elements added.
std::unique_ptr<CDicomFile> OwnDataSet(unsigned char* buffer, unsigned long size);

// Gives native pixel data without children one element per frame: group 0000, element the frame
// number from 1, "Frame Data", the pixel element's VR, a copy of the frame and as offset the pixel
// value's offset plus the earlier frames' lengths. A frame that cannot be copied gets no element; the
// later offsets still count it. Returns the number of elements added.
unsigned long AddFrameElements(CDicomFile& own);

// The frame viewer's entries: the frames of the element when it holds any, else its fragments after
// the offset table (none with fewer than two items).
unsigned long FrameEntryCount(const CDicomTag* pixels);
// Entry i's bytes, pointing into the element (not copied); false when the entry or its value is missing.
bool FrameEntry(const CDicomTag* pixels, unsigned long index, unsigned char*& data, uint64_t& size);
} // namespace HexViewerData
