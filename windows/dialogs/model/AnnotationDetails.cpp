#include "AnnotationDetails.h"

#include "DefaultAnnotationLines.h"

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

// A built-in line as the list holds it: a line without its own prefix or suffix has an empty one.
void Apply(std::span<const DefaultAnnotationLine> lines, std::span<ANNOTATIONDETAIL> items)
{
    for (const DefaultAnnotationLine& line : lines)
        items[size_t(line.item)] = ANNOTATIONDETAIL{line.prefix ? line.prefix : u"", line.group, line.element,
                                                    line.suffix ? line.suffix : u""};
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
    if (!SplitAtBar(value, prefix, rest) || !SplitAtBar(rest, group, rest) ||
        !SplitAtBar(rest, element, suffix))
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
    Apply(CommonAnnotationLines(), items);
    Apply(ModalityAnnotationLines(section), items);
}

bool IsValidAnnotationPrefix(const CString& prefix)
{
    return prefix.Find(u'|') < 0;
}
