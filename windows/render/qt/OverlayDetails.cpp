#include "OverlayDetails.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "CWinApp.h"
#include "DefaultAnnotationLines.h"
#include "DicomUnicode.h"
#include "Utility.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

namespace
{
void Clear(std::span<tagOVERLAY_DETAIL> items)
{
    for (int i = 0; i < kOverlayDetailCount; ++i)
        items[i] = tagOVERLAY_DETAIL{};
}

// The display text without the space that pads a value to an even length: a padded modality would
// name another section and padded values would double the space before a suffix.
CString ValueText(CDicomHeader* header, const CDicomTag& tag)
{
    CString text = DataToCString(tag, header->GetCodePageString());
    text.TrimRight(u' ');
    return text;
}

CString Text(CDicomHeader* header, WORD group, WORD element)
{
    const CDicomTag* tag = header->GetTag(group, element);
    return tag ? ValueText(header, *tag) : CString();
}

// "<Modality>Details" with the modality as its display text gives it, case and all; empty without one.
CString SectionKey(CDicomHeader* header)
{
    if (!header) return CString();
    const CString modality = Text(header, 0x0008, 0x0060);
    return modality.IsEmpty() ? CString() : modality + u"Details";
}

// Splits at the first "|": the text before it and the rest after it; without one, nothing and the whole.
void SplitAtBar(const CString& text, CString& before, CString& rest)
{
    const int bar = text.Find(u'|');
    if (bar < 0)
    {
        before = CString();
        rest = text;
        return;
    }
    before = text.Left(bar);
    rest = text.Mid(bar + 1);
}

// A decimal number read as a signed 16-bit value, as "%hd" reads it: leading blanks, a sign, digits;
// anything else leaves 0.
WORD ReadShort(const CString& text)
{
    const std::string narrow = text.ToUtf8();
    char* end = nullptr;
    const long value = std::strtol(narrow.c_str(), &end, 10);
    return end == narrow.c_str() ? 0 : WORD(uint16_t(value));
}

bool IsUsable(const tagOVERLAY_DETAIL& item)
{
    return (item.wGroup != 0 && item.wElement != 0) || !item.strSuffix.IsEmpty();
}

// The built-in lines over what the loaded details left: a line without its own prefix or suffix keeps
// the one it has.
void Apply(std::span<const DefaultAnnotationLine> lines, std::span<tagOVERLAY_DETAIL> items)
{
    for (const DefaultAnnotationLine& line : lines)
    {
        tagOVERLAY_DETAIL& item = items[line.item];
        if (line.prefix) item.strPrefix = line.prefix;
        item.wGroup = line.group;
        item.wElement = line.element;
        if (line.suffix) item.strSuffix = line.suffix;
    }
}

void GetDetails(CDicomHeader* header, std::span<tagOVERLAY_DETAIL> items, bool withMammography)
{
    if (items.size() < size_t(kOverlayDetailCount)) return;
    Clear(items);
    const CString key = SectionKey(header);
    if (!key.IsEmpty())
    {
        LoadOverlayDetails(header, items);
        for (int i = 0; i < kOverlayDetailCount; ++i)
            if (IsUsable(items[i])) return;
    }
    Apply(CommonAnnotationLines(), items);
    if (withMammography || key != u"MGDetails") Apply(ModalityAnnotationLines(key), items);
}

// Values held as numbers in machine form; decimal and integer strings are text here.
bool IsBinaryNumber(const CStringA& vr)
{
    for (const char* v : {"SS", "US", "SL", "UL", "FL", "FD", "OF"})
        if (vr == v) return true;
    return false;
}

CString Line(const tagOVERLAY_DETAIL& item, const CString& value)
{
    return item.strPrefix + value + item.strSuffix;
}

// "%d" when the number at the text's start is whole, else "%.2f" of it.
CString ShortNumber(const CString& text)
{
    const double v = std::strtod(text.ToUtf8().c_str(), nullptr);
    CString out;
    if (v == std::trunc(v))
        out.Format(u"%d", int(v));
    else
        out.Format(u"%.2f", v);
    return out;
}

CString ManufacturerLine(CDicomHeader* header)
{
    const CString maker = Text(header, 0x0008, 0x0070);
    const CString model = Text(header, 0x0008, 0x1090);
    if (!maker.IsEmpty() && !model.IsEmpty() && maker.GetLength() + model.GetLength() <= 30)
        return maker + u" " + model;
    return !model.IsEmpty() ? model : maker;
}

CString DiameterLine(CDicomHeader* header, unsigned long frame, const tagOVERLAY_DETAIL& item)
{
    CString text;
    if (const CDicomTag* tag = header->GetTag(0x0018, 0x1100))
        text = ValueText(header, *tag);
    else
    {
        // Without the element the field of view is the image's width in millimetres.
        double horizontal = 0, vertical = 0;
        if (header->GetPixelSpacing(frame, horizontal, vertical))
            text.Format(u"%.2f", header->m_nColumns * horizontal);
    }
    return text.IsEmpty() ? CString() : Line(item, ShortNumber(text));
}

CString ElementLine(CDicomHeader* header, const tagOVERLAY_DETAIL& item, bool sample)
{
    const CDicomTag* tag = header->GetTag(item.wGroup, item.wElement);
    if (!tag) return CString();
    const CStringA vr = tag->GetVR();
    CString value;
    if (!sample && IsBinaryNumber(vr))
    {
        value = CString(tag->NumberStringToCSting());
        value.TrimRight(u' ');
    }
    else
        value = ValueText(header, *tag);
    if (value.IsEmpty()) return CString();
    if (vr == "DA")
        value = CString(FormatDate(CStringA(value.ToUtf8().c_str())));
    else if (vr == "TM")
        value = CString(FormatTime(CStringA(value.ToUtf8().c_str()), false));
    else if (vr == "PN")
        value.Replace(u'^', u' ');
    if (sample && (vr == "DS" || vr == "FL" || vr == "OF" || vr == "FD")) value = ShortNumber(value);
    return Line(item, value);
}

CString DetailText(CDicomHeader* header, unsigned long frame, const tagOVERLAY_DETAIL& item, bool sample)
{
    if (item.IsLiteral()) return item.strSuffix;
    if (!header) return CString();
    if ((item.wGroup == 0x0008 && item.wElement == 0x0070) ||
        (item.wGroup == 0x0008 && item.wElement == 0x1090))
        return ManufacturerLine(header);
    if (item.wGroup == 0x0018 && item.wElement == 0x1100) return DiameterLine(header, frame, item);
    return ElementLine(header, item, sample);
}
} // namespace

void LoadOverlayDetails(CDicomHeader* pHeader, std::span<tagOVERLAY_DETAIL> items)
{
    if (items.size() < size_t(kOverlayDetailCount)) return;
    Clear(items);
    const CString key = SectionKey(pHeader);
    if (key.IsEmpty()) return;
    for (int k = 1; k <= kOverlayDetailCount; ++k)
    {
        CString entry;
        entry.Format(u"%d", k);
        const CString value = AfxGetApp()->GetProfileString(key, entry, u"");
        if (value.IsEmpty()) continue;
        CString prefix, rest, group, element, suffix;
        SplitAtBar(value, prefix, rest);
        SplitAtBar(rest, group, rest);
        SplitAtBar(rest, element, suffix);
        if (group.IsEmpty() || element.IsEmpty()) continue;
        tagOVERLAY_DETAIL& item = items[k - 1];
        item.strPrefix = prefix;
        item.wGroup = ReadShort(group);
        item.wElement = ReadShort(element);
        item.strSuffix = suffix;
        if (item.IsLiteral() && item.strSuffix.IsEmpty()) item = tagOVERLAY_DETAIL{};
    }
}

void GetOverlayDetails(CDicomHeader* pHeader, std::span<tagOVERLAY_DETAIL> items)
{
    GetDetails(pHeader, items, true);
}

void GetModalityDetails(CDicomHeader* pHeader, std::span<tagOVERLAY_DETAIL> items)
{
    GetDetails(pHeader, items, false);
}

CString GetOverlayDetailText(CDicomHeader* pHeader, unsigned long frame, const tagOVERLAY_DETAIL& item)
{
    return DetailText(pHeader, frame, item, false);
}

CString GetOverlayDetailSampleText(CDicomHeader* pHeader, unsigned long frame, const tagOVERLAY_DETAIL& item)
{
    return DetailText(pHeader, frame, item, true);
}

void GetOverlayDetailLines(CDicomHeader* pHeader, int frame, bool sampleForm,
                           std::array<std::u16string, kOverlayDetailLines>& lines)
{
    std::array<tagOVERLAY_DETAIL, kOverlayDetailCount> items;
    {
        // Movie workers draw frames on several threads; the profile's settings object is shared.
        static std::mutex profileLock;
        std::lock_guard lock(profileLock);
        GetOverlayDetails(pHeader, items);
    }
    const unsigned long index = frame < 0 ? 0 : static_cast<unsigned long>(frame);
    for (int i = 0; i < kOverlayDetailCount; ++i)
        lines[i] = DetailText(pHeader, index, items[i], sampleForm).str();
}
