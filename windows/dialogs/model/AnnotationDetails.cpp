#include "AnnotationDetails.h"

#include <cstdlib>
#include <string>

namespace
{
// The text before the first bar and the rest after it; false without a bar.
bool SplitAtBar(const CString& text, CString& before, CString& rest)
{
    const int bar = text.Find(u'|');
    if (bar < 0) return false;
    before = text.Left(bar);
    rest = text.Mid(bar + 1);
    return true;
}

// A decimal number kept to 16 bits as a short read would keep it: blanks, a sign, digits; else 0.
WORD ReadShort(const CString& text)
{
    const std::string narrow = text.ToUtf8();
    char* end = nullptr;
    const long value = std::strtol(narrow.c_str(), &end, 10);
    return end == narrow.c_str() ? WORD(0) : WORD(uint16_t(value));
}

struct BuiltInLine
{
    int item;
    const char16_t* prefix;
    WORD group, element;
    const char16_t* suffix;
};

constexpr BuiltInLine kCommonLines[] = {
    {0, u"", 0x0008, 0x0080, u""}, {1, u"", 0x0008, 0x0090, u""}, {2, u"", 0x0008, 0x0070, u""}};
constexpr BuiltInLine kCtLines[] = {
    {4, u"kV: ", 0x0018, 0x0060, u""},   {5, u"mA: ", 0x0018, 0x1151, u""},
    {6, u"", 0x0018, 0x0050, u" mm"},    {7, u"Tilt: ", 0x0018, 0x1120, u""},
    {8, u"", 0x0018, 0x1150, u" ms"},    {9, u"DFOV: ", 0x0018, 0x1100, u" mm"},
};
constexpr BuiltInLine kMrLines[] = {
    {3, u"", 0x0018, 0x1030, u""},
    {4, u"TR: ", 0x0018, 0x0080, u" ms"},
    {5, u"TE: ", 0x0018, 0x0081, u" ms"},
    {6, u"Field: ", 0x0018, 0x0087, u" T"},
    {7, u"Flip Angle: ", 0x0018, 0x1314, u"\u00B0"},
    {8, u"Slice Thk: ", 0x0018, 0x0050, u" mm"},
    {9, u"Tilt: ", 0x0018, 0x1120, u""},
    {10, u"DFOV: ", 0x0018, 0x1100, u" mm"},
};
constexpr BuiltInLine kMgLines[] = {
    {3, u"Breast: ", 0x0020, 0x0062, u""},
    {4, u"kV: ", 0x0018, 0x0060, u""},
    {5, u"mA: ", 0x0018, 0x1151, u""},
};

template <size_t N> void Apply(const BuiltInLine (&lines)[N], std::span<ANNOTATIONDETAIL> items)
{
    for (const BuiltInLine& line : lines)
        items[size_t(line.item)] = ANNOTATIONDETAIL{line.prefix, line.group, line.element, line.suffix};
}
} // namespace

CString FormatAnnotationDetail(const ANNOTATIONDETAIL& item)
{
    CString value;
    value.Format(u"%s|%d|%d|%s", item.strPrefix.GetString(), int(item.nGroup), int(item.nElement),
                 item.strSuffix.GetString());
    return value;
}

bool ParseAnnotationDetail(const CString& value, ANNOTATIONDETAIL& item)
{
    item = ANNOTATIONDETAIL{};
    CString prefix, rest, group, element, suffix;
    if (!SplitAtBar(value, prefix, rest) || !SplitAtBar(rest, group, rest) || !SplitAtBar(rest, element, suffix))
        return false;
    if (group.IsEmpty() || element.IsEmpty()) return false;
    item = ANNOTATIONDETAIL{prefix, ReadShort(group), ReadShort(element), suffix};
    if (item.IsEmpty())
    {
        item = ANNOTATIONDETAIL{};
        return false;
    }
    return true;
}

CString AnnotationDetailsSection(const CString& modality)
{
    return modality + u"Details";
}

void ApplyBuiltInAnnotationDetails(const CString& section, std::span<ANNOTATIONDETAIL> items)
{
    if (items.size() < size_t(kAnnotationDetailCount)) return;
    for (int i = 0; i < kAnnotationDetailCount; ++i)
        items[size_t(i)] = ANNOTATIONDETAIL{};
    Apply(kCommonLines, items);
    if (section == u"CTDetails")
        Apply(kCtLines, items);
    else if (section == u"MRDetails")
        Apply(kMrLines, items);
    else if (section == u"MGDetails")
        Apply(kMgLines, items);
}

bool IsValidAnnotationPrefix(const CString& prefix)
{
    return prefix.Find(u'|') < 0;
}
