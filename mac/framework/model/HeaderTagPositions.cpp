#include "HeaderTagPositions.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"

namespace HeaderTagPositions
{
CDicomTag* PixelElement(const CDicomHeader* file)
{
    return file ? file->GetTag((unsigned short)0x7FE0, (unsigned short)0x0010) : nullptr;
}

bool IsFrameElement(const CDicomHeader* file, const CDicomTag* element)
{
    if (!element || element->GetGroup() != 0x0000) return false;
    const CDicomTag* pixels = PixelElement(file);
    return pixels && element->GetParentTag() == pixels;
}

bool ByteRange(CDicomHeader* file, CDicomTag* element, uint64_t& first, uint64_t& last)
{
    if (!file || !element) return false;
    const uint64_t value = element->GetOffset();
    const uint64_t length = element->GetDataSize();
    // Offsets and sizes are 64-bit here, so that a data set past 4 GiB still gets the right ranges.
    if (IsFrameElement(file, element))
    {
        // A frame is a stretch of the pixel value: it has no header of its own.
        if (length == 0) return false;
        first = value;
        last = value + length - 1;
        return true;
    }
    // Items have the same 8-byte header in both VR forms; in explicit VR the VR decides the length
    // field, as it does for the writer.
    const bool longHeader =
        !element->IsItem() && !file->IsImplicitVR() && CDicomTag::IsTagWithLongSizeData(element->GetVR());
    const uint64_t header = longHeader ? 12 : 8;
    if (value < header) return false;
    first = value - header;
    if (element->IsUndefinedLength())
    {
        const uint64_t size =
            element->IsItem() ? file->CalculateSequenceItemSize(element) : file->CalculateTagSize(element);
        if (size == 0) return false;
        last = first + size - 1;
    }
    else
        last = value + length - 1; // an empty value: the header's last byte
    return true;
}

bool Covers(CDicomHeader* file, CDicomTag* element, uint64_t position)
{
    uint64_t first = 0, last = 0;
    return ByteRange(file, element, first, last) && position >= first && position <= last;
}

std::optional<std::vector<unsigned long>> PathAt(CDicomHeader* file, CDicomTag* element, uint64_t position)
{
    if (!element) return std::nullopt;
    for (unsigned long i = 0; i < element->GetSQTagCount(); ++i)
        if (auto below = PathAt(file, element->GetSQTag(i), position))
        {
            below->insert(below->begin(), i);
            return below;
        }
    if (Covers(file, element, position)) return std::vector<unsigned long>{};
    return std::nullopt;
}

std::optional<std::vector<unsigned long>> PathAt(CDicomHeader* file, uint64_t position)
{
    if (!file) return std::nullopt;
    for (unsigned long i = 0; i < file->GetTagCount(); ++i)
        if (auto below = PathAt(file, file->GetTag(i), position))
        {
            below->insert(below->begin(), i);
            return below;
        }
    return std::nullopt;
}

CDicomTag* DeepestAt(CDicomHeader* file, uint64_t position)
{
    const auto path = PathAt(file, position);
    if (!path || path->empty()) return nullptr;
    CDicomTag* element = file->GetTag((*path)[0]);
    for (size_t i = 1; element && i < path->size(); ++i)
        element = element->GetSQTag((*path)[i]);
    return element;
}

namespace
{
// The element's index among the pixel element's children, or -1 when it is not one of them.
long PixelChildIndex(const CDicomHeader* file, const CDicomTag* element)
{
    const CDicomTag* pixels = PixelElement(file);
    if (!pixels || !element || element->GetParentTag() != pixels) return -1;
    for (unsigned long i = 0; i < pixels->GetSQTagCount(); ++i)
        if (pixels->GetSQTag(i) == element) return long(i);
    return -1;
}
} // namespace

CStringA NameOf(const CDicomHeader* file, const CDicomTag* element)
{
    CStringA name;
    if (!element) return name;
    if (IsFrameElement(file, element))
        name.Format("Frame %04d", int(element->GetElement()));
    else if (element->IsItem())
    {
        const long index = PixelChildIndex(file, element);
        if (index >= 1)
            name.Format("Frame %04ld", index);
        else
            name.Format("(%04X,%04X)  SQ Item", unsigned(element->GetGroup()),
                        unsigned(element->GetElement()));
    }
    else
        name.Format("(%04X,%04X)  %s", unsigned(element->GetGroup()), unsigned(element->GetElement()),
                    element->GetDescription().GetString());
    return name;
}

long ImageIndexOf(const CDicomHeader* file, const CDicomTag* element)
{
    if (IsFrameElement(file, element)) return element->GetElement() ? long(element->GetElement()) - 1 : -1;
    const long index = PixelChildIndex(file, element);
    return index >= 1 && element->GetGroup() != 0x0000 ? index - 1 : -1;
}
} // namespace HeaderTagPositions
