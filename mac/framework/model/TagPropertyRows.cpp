#include "TagPropertyRows.h"

#include "CDicomTag.h"
#include "CTagArray.h"
#include "NSDicomString.h"
#include "PrintfText.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace
{
const std::array<const char*, TagPropertyRows::kRows> kNames{
    "Tag", "Description", "VR", "Tag Offset", "Data Offset", "Data Size", "Data Value", "", ""};


// A frame or fragment of the data set's pixel data: an element whose parent is that element.
bool IsFrameElement(const CTagArray* dataSet, const CDicomTag* element)
{
    const CDicomTag* parent = element->GetParentTag();
    return parent && dataSet && parent == dataSet->GetTag(0x7FE0, 0x0010);
}

// The first count UTF-8 characters of the text.
std::string FirstCharacters(const std::string& text, std::size_t count)
{
    std::size_t i = 0, chars = 0;
    while (i < text.size() && chars < count)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        i += lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        ++chars;
    }
    return text.substr(0, std::min(i, text.size()));
}

std::size_t CharacterCount(const std::string& text)
{
    std::size_t chars = 0;
    for (const char c : text)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return chars;
}
} // namespace

std::string TagPropertyRows::Name(long row)
{
    return row >= 0 && row < kRows ? kNames[std::size_t(row)] : "";
}

int64_t TagPropertyRows::TagOffset(const CTagArray* dataSet, const CDicomTag* element)
{
    const auto v = int64_t(element->GetOffset());
    if (element->IsItem()) return v - 8;
    if (IsFrameElement(dataSet, element)) return v;
    if (!dataSet || dataSet->IsImplicitVR()) return v - 8;
    return element->HasLongSizeData() ? v - 12 : v - 8;
}

std::optional<std::string> TagPropertyRows::Value(const CTagArray* dataSet, const CDicomTag* element,
                                                  long row)
{
    if (!element) return std::nullopt;
    switch (row)
    {
    case 0:
        if (IsFrameElement(dataSet, element))
        {
            if (element->GetGroup() == 0) return std::string("7FE0, 0010");
            return std::nullopt;
        }
        return PrintfText("%04X, %04X", element->GetGroup(), element->GetElement());
    case 1:
        if (element->IsItem()) return std::string("SQ Item");
        return std::string(element->GetDescription().GetString());
    case 2:
        if (element->IsItem()) return std::nullopt;
        return std::string(element->GetVR().GetString());
    case 3:
        return PrintfText("%" PRId64, TagOffset(dataSet, element));
    case 4:
        return PrintfText("%" PRIu64, element->GetOffset());
    case 5:
        // Printed unsigned: a length past 2 GiB must not read as negative.
        if (element->IsUndefinedLength()) return std::string("FFFFFFFF");
        return PrintfText("%u", element->GetDataSize());
    case 6:
    {
        if (element->GetDataSize() == 0 || !element->GetData()) return std::nullopt;
        const CStringA text = element->DataToCString(CStringA("ISO_IR 100"));
        const CStringA charset = dataSet ? dataSet->GetCodePageString() : CStringA();
        const std::string decoded = NSDicomString::getString_ofCodepage(text.GetString(), charset.GetString(),
                                                                        element->GetVR().GetString())
                                        .GetString();
        // Cut after decoding, by characters, so no multi-byte character is split.
        if (CharacterCount(decoded) < 64) return decoded;
        return FirstCharacters(decoded, 60) + "...";
    }
    default:
        return std::nullopt;
    }
}
