/*
 * Serves fixed tables as spans over static storage, so a caller may keep a result without owning
 * or freeing it. Common lines use items 0 to 2 and the modality tables start at 3 or later, so the
 * two sets can be applied together without claiming the same item.
 */
#include "DefaultAnnotationLines.h"

#include "CString.h"

namespace
{
constexpr DefaultAnnotationLine kCommonLines[] = {
    {0, nullptr, 0x0008, 0x0080, nullptr},
    {1, nullptr, 0x0008, 0x0090, nullptr},
    {2, nullptr, 0x0008, 0x0070, nullptr},
};
// Item 6 has a null prefix, so that line's existing prefix stays while its suffix becomes " mm".
constexpr DefaultAnnotationLine kCtLines[] = {
    {4, u"kV: ", 0x0018, 0x0060, nullptr}, {5, u"mA: ", 0x0018, 0x1151, nullptr},
    {6, nullptr, 0x0018, 0x0050, u" mm"},  {7, u"Tilt: ", 0x0018, 0x1120, nullptr},
    {8, nullptr, 0x0018, 0x1150, u" ms"},  {9, u"DFOV: ", 0x0018, 0x1100, u" mm"},
};
// An item number means something only within its section: 4 is element 0018,0080 here but
// 0018,0060 for CT.
constexpr DefaultAnnotationLine kMrLines[] = {
    {3, u"", 0x0018, 0x1030, u""},
    {4, u"TR: ", 0x0018, 0x0080, u" ms"},
    {5, u"TE: ", 0x0018, 0x0081, u" ms"},
    {6, u"Field: ", 0x0018, 0x0087, u" T"},
    {7, u"Flip Angle: ", 0x0018, 0x1314, u"\u00B0"},
    {8, u"Slice Thk: ", 0x0018, 0x0050, u" mm"},
    {9, u"Tilt: ", 0x0018, 0x1120, u""},
    {10, u"DFOV: ", 0x0018, 0x1100, u" mm"},
};
constexpr DefaultAnnotationLine kMgLines[] = {
    {3, u"Breast: ", 0x0020, 0x0062, nullptr},
    {4, u"kV: ", 0x0018, 0x0060, nullptr},
    {5, u"mA: ", 0x0018, 0x1151, nullptr},
};
} // namespace

std::span<const DefaultAnnotationLine> CommonAnnotationLines()
{
    return kCommonLines;
}

std::span<const DefaultAnnotationLine> ModalityAnnotationLines(const CString& section)
{
    if (section == u"CTDetails") return kCtLines;
    if (section == u"MRDetails") return kMrLines;
    if (section == u"MGDetails") return kMgLines;
    return {};
}
