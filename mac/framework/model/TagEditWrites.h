// How an accepted value panel's answer becomes the data set's new element. Every write builds a new
// element of the edited element's group and element, gives it the VR it is written with, pads it to its
// VR (CDicomTag::ValidateTag) and hands it to CDicomHeader::AddTag, which copies it over the old value
// or inserts it in order; the element passed in is only read. Each function answers whether it wrote.
#pragma once

#include "CStringA.h"
#include "TagSpecialPanels.h"

#include <cstdint>
#include <string>
#include <vector>

class CDicomHeader;
class CDicomTag;

namespace TagEditWrites
{
// The most bytes a value built here may hold: these values go out with the 16-bit length field.
constexpr std::size_t kShortValueLimit = 65535;

// A text value: trimmed unless it is all blanks, in the bytes given (already in the data set's
// character set or plain ASCII).
bool WriteText(CDicomHeader& file, const CDicomTag& edited, const CStringA& bytes, const CStringA& codePage);
// An IS value exactly as typed; an empty text leaves the element without a value.
bool WriteUntrimmed(CDicomHeader& file, const CDicomTag& edited, const std::string& bytes);
// Raw bytes of the hex editor, kept in the 32-bit length field; none: no value.
bool WriteBytes(CDicomHeader& file, const CDicomTag& edited, const unsigned char* data, std::uint64_t size);
// One AT value: the group, then the element.
bool WriteAttributeTag(CDicomHeader& file, const CDicomTag& edited, std::uint16_t group, std::uint16_t element);
// The numbers of a list in the item size of the VR. Nothing is written for an empty list, an entry the
// VR cannot hold (text, or 40000 as SS: never wrapped, never 0) or a list longer than the 16-bit
// length field allows.
bool WriteNumberList(CDicomHeader& file, const CDicomTag& edited, const std::vector<std::string>& entries);

// (0002,0010) from a chosen UID.
bool WriteTransferSyntax(CDicomHeader& file, const std::string& uid, const CStringA& codePage);
// The chosen modality code; then the Media Storage and the SOP Class UID, each only where the data set
// holds it already and the modality table gives the code a storage class.
bool WriteModality(CDicomHeader& file, const CDicomTag& edited, const std::string& code);
// The patient's sex entry (0 none, 1 M, 2 F, 3 O); an entry below 1 writes an empty value.
bool WriteSex(CDicomHeader& file, const CDicomTag& edited, long entry);
// Rows and Columns; nothing when either is 0 or does not fit their 16 bits.
bool WriteImageSize(CDicomHeader& file, std::uint64_t width, std::uint64_t height);
constexpr std::uint64_t kMaxImageSide = 65535;

// The pixel description as the panel opens on the data set: its values in the panel's nFile fields.
void LoadPixelModule(const CDicomHeader& file, PixelModuleLists& panel);
// Writes the values of an accepted panel that the user changed. A panel that cannot show a file's
// description (16-bit RGB with 14 bits stored, say) answers an untouched OK with other numbers than
// the file's; those are not changes, so only values that differ from what the same panel would answer
// untouched are written, and the rest of the file's description stays as it is. Photometric
// Interpretation is padded to even length like any other value.
bool WritePixelModule(CDicomHeader& file, const PixelModuleLists& accepted, const CStringA& codePage);
} // namespace TagEditWrites
