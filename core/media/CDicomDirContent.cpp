/*
 * Reads element values as text and parses numbers from them, giving the tree's records one shared
 * way to compare identities and order files.
 */
#include "CDicomDirContent.h"

#include "CDicomHeader.h"

#include <climits>

long long CDicomDirContent::IntegerValue(const CStringA& text)
{
    const char* p = text.GetString();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    // The pointer steps past either sign, but "-" alone makes negative true.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        // Absurdly long numbers saturate instead of overflowing.
        if (value > (LLONG_MAX - 9) / 10) return negative ? LLONG_MIN : LLONG_MAX;
        value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

CStringA CDicomDirContent::ValueOf(const CDicomHeader* header, unsigned short group, unsigned short element)
{
    if (!header) return CStringA();
    const CDicomTag* e = header->GetTag(group, element);
    if (!e || !e->GetData() || e->IsUndefinedLength()) return CStringA();
    // DICOM pads values to an even length, so without the trim equal identifiers could compare as
    // different.
    CStringA text((const char*)e->GetData(), e->GetDataSize());
    text.Trim();
    return text;
}
