/*
 * Turns DICOM elements into display rows and answers what the list views ask about them. ListRows
 * filters a vector of elements and passes each survivor to MakeRow, which fills six cells and
 * picks a style; ItemRows does the same for one sequence item after settling its character set.
 * TextColour and BackColour later map the stored style to colours, and ViewerFor chooses the
 * viewer from the VR that DisplayVR gives. The class keeps no state, and rows point at elements
 * they do not own.
 */
#include "HeaderRowEngine.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomUnicode.h"
#include "Utility.h"

#include <cstdio>

namespace
{
// Covers file meta elements, the elements that describe the pixel layout, and the pixel data
// itself. StyleOf asks this only after an element has proved editable.
bool IsProtected(unsigned short group, unsigned short element)
{
    if (group == 0x0002)
        return element == 0x0001 || element == 0x0010 || element == 0x0012 || element == 0x0013;
    if (group == 0x0028)
        return element == 0x0002 || element == 0x0004 || element == 0x0010 || element == 0x0011 ||
               (element >= 0x0100 && element <= 0x0103);
    return group == 0x7FE0 && element == 0x0010;
}
} // namespace

// Any number other than 1 to 4 lets every element through; ItemRows relies on this when it sets
// the tab to 0.
bool HeaderRowEngine::PassesTab(const CDicomTag& tag, int tab)
{
    switch (tab)
    {
    case 1:
        return tag.IsPatientTag();
    case 2:
        return tag.IsStudyTag();
    case 3:
        return tag.IsPhysicianTag();
    case 4:
        return tag.IsImageTag();
    default:
        return true;
    }
}

bool HeaderRowEngine::Passes(const CDicomTag& tag, const HeaderRowFilter& filter)
{
    if (!PassesTab(tag, filter.tab)) return false;
    if (filter.hideZeroLength && tag.GetDataSize() == 0) return false;
    // DICOM gives private elements odd group numbers, so 0009 is hidden here and 0008 is not.
    if (filter.hidePrivate && (tag.GetGroup() & 1)) return false;
    return true;
}

// Cells, colours and viewer choice all take the VR from here, so a row cannot show one VR and act
// on another.
CStringA HeaderRowEngine::DisplayVR(const CDicomTag& tag)
{
    return tag.GetVR(tag.GetGroup(), tag.GetElement());
}

CString HeaderRowEngine::SizeText(const CDicomTag& tag)
{
    // Tested before the number is formatted because an undefined length is a marker, not a byte
    // count.
    if (tag.IsUndefinedLength()) return CString(u"FFFFFFFF");
    CString s;
    s.Format(u"%u", tag.GetDataSize());
    return s;
}

CString HeaderRowEngine::CutText(const CString& text)
{
    // A text of 8191 characters stays whole; one of 8192 becomes 8188 characters plus three dots,
    // again 8191.
    if (text.GetLength() <= kLongestValue) return text;
    return text.Left(kCutLength) + u"...";
}

CString HeaderRowEngine::ValueText(const CDicomTag& tag, const CStringA& charset)
{
    CString value = DataToCString(tag, charset);
    const CStringA vr = DisplayVR(tag);
    if (vr == "DA")
        value = CString(FormatDate(CStringA(value.ToUtf8().c_str())));
    else if (vr == "TM")
        value = CString(FormatTime(CStringA(value.ToUtf8().c_str()), false));
    // The cut comes last so that the date and time formatters receive the whole value.
    return CutText(value);
}

HeaderRowStyle HeaderRowEngine::StyleOf(const CDicomTag& tag, HeaderRowColours colours)
{
    const unsigned short group = tag.GetGroup(), element = tag.GetElement();
    if (colours == HeaderRowColours::Editability)
    {
        // Read-only wins over protected, so an element that is both gets the read-only style.
        if (!CDicomHeader::IsEditableTag(group, element)) return HeaderRowStyle::ReadOnly;
        if (IsProtected(group, element)) return HeaderRowStyle::Protected;
    }
    else if (element == 0x0000)
        return HeaderRowStyle::ReadOnly;
    // Reached only when no stronger style applied: a group length without a VR stays ReadOnly.
    return DisplayVR(tag).IsEmpty() ? HeaderRowStyle::MissingVR : HeaderRowStyle::Plain;
}

HeaderRow HeaderRowEngine::MakeRow(CDicomTag& tag, const CStringA& charset, HeaderRowColours colours)
{
    HeaderRow row;
    // The row borrows the element, so it must not be used after the data set that owns the element
    // is gone.
    row.tag = &tag;
    row.cells[GroupColumn] = Hex4(tag.GetGroup());
    row.cells[ElementColumn] = Hex4(tag.GetElement());
    row.cells[DescriptionColumn] = CString(tag.GetDescription());
    row.cells[VRColumn] = CString(DisplayVR(tag));
    row.cells[SizeColumn] = SizeText(tag);
    row.cells[ValueColumn] = ValueText(tag, charset);
    row.style = StyleOf(tag, colours);
    return row;
}

std::vector<HeaderRow> HeaderRowEngine::ListRows(const std::vector<CDicomTag*>& elements,
                                                 const CStringA& charset, const HeaderRowFilter& filter,
                                                 HeaderRowColours colours)
{
    std::vector<HeaderRow> rows;
    // Filtering comes first, so values of hidden elements are never decoded.
    for (CDicomTag* tag : elements)
        if (tag && Passes(*tag, filter)) rows.push_back(MakeRow(*tag, charset, colours));
    return rows;
}

CStringA HeaderRowEngine::ItemCharset(const CDicomTag& item, const CStringA& given)
{
    if (const CDicomTag* own = item.GetSQTag((unsigned short)0x0008, (unsigned short)0x0005))
    {
        // The element that names the character set must itself be read with a fixed one. A value
        // of blanks only is empty after the trim and falls through to the given set.
        CStringA value = own->DataToCString("ISO_IR 100");
        value.Trim();
        if (!value.IsEmpty()) return value;
    }
    return given;
}

std::vector<HeaderRow> HeaderRowEngine::ItemRows(const CDicomTag* sequence, int item, const CStringA& given,
                                                 const HeaderRowFilter& filter, HeaderRowColours colours,
                                                 CStringA* usedCharset)
{
    // Set before the early returns, so the caller gets a usable character set even when there is
    // no such item or it is empty.
    if (usedCharset) *usedCharset = given;
    std::vector<HeaderRow> rows;
    if (!sequence || item < 0 || (unsigned long)item >= sequence->GetSQTagCount()) return rows;
    const CDicomTag* block = sequence->GetSQTag((unsigned long)item);
    if (!block) return rows;
    // The blank row keeps a null tag, which callers must check before using it. An item whose
    // elements are all filtered out gives no row at all instead.
    if (block->GetSQTagCount() == 0)
    {
        HeaderRow blank;
        blank.style = HeaderRowStyle::ReadOnly;
        rows.push_back(blank);
        return rows;
    }
    const CStringA charset = ItemCharset(*block, given);
    if (usedCharset) *usedCharset = charset;
    // Works on a copy, so the caller's filter keeps its tab while the zero-length and private
    // settings still apply to the item.
    HeaderRowFilter noTab = filter;
    noTab.tab = 0;
    return ListRows(block->GetSQSubTag(), charset, noTab, colours);
}

CDicomTag* HeaderRowEngine::FindTag(const std::vector<CDicomTag*>& elements, unsigned short group,
                                    unsigned short element)
{
    for (CDicomTag* tag : elements)
        if (tag && tag->GetGroup() == group && tag->GetElement() == element) return tag;
    return nullptr;
}

// The outputs are written only after both cells have parsed, so a failure leaves them unchanged.
// The blank row of an empty item fails here because its cells hold no digits.
bool HeaderRowEngine::ParseRowTag(const CString& groupCell, const CString& elementCell, unsigned short& group,
                                  unsigned short& element)
{
    unsigned g = 0, e = 0;
    // At most four hexadecimal digits are read, so the number fits the 16-bit result: "7FE0" gives
    // 0x7FE0.
    if (std::sscanf(groupCell.ToUtf8().c_str(), "%4X", &g) != 1) return false;
    if (std::sscanf(elementCell.ToUtf8().c_str(), "%4X", &e) != 1) return false;
    group = static_cast<unsigned short>(g);
    element = static_cast<unsigned short>(e);
    return true;
}

COLORREF HeaderRowEngine::TextColour(HeaderRowStyle style, int column)
{
    switch (style)
    {
    case HeaderRowStyle::ReadOnly:
        return RGB(196, 0, 0);
    case HeaderRowStyle::Protected:
        return RGB(0, 0, 196);
    // Only the VR cell is marked, which is why the column is needed here and not in BackColour.
    case HeaderRowStyle::MissingVR:
        return column == VRColumn ? RGB(196, 0, 0) : RGB(0, 0, 0);
    default:
        return RGB(0, 0, 0);
    }
}

COLORREF HeaderRowEngine::BackColour(HeaderRowStyle style, int)
{
    return style == HeaderRowStyle::ReadOnly ? RGB(208, 208, 208) : RGB(224, 224, 224);
}

HeaderRowEngine::Viewer HeaderRowEngine::ViewerFor(const CDicomTag& tag, bool implicitVR, bool textNumbers)
{
    const CStringA vr = DisplayVR(tag);
    const bool undefined = tag.IsUndefinedLength();
    // Must come before the hex test, which also accepts UN, OB and OW. UN with a length of 12 goes
    // on to the hex viewer, while UN of undefined length opens as a sequence, or as an empty one
    // when it holds no items.
    if (vr == "SQ" || (vr == "UN" && undefined) || (implicitVR && undefined))
        return tag.GetSQTagCount() ? Viewer::Sequence : Viewer::EmptySequence;
    if (vr.IsEmpty() || vr == "OB" || vr == "OW" || vr == "UN") return Viewer::Hex;
    for (const char* number : {"SS", "US", "SL", "UL", "FL", "OF", "FD"})
        if (vr == number) return Viewer::Numbers;
    // IS and DS hold numbers as text, so they count as numbers only when the caller asks for it;
    // other text VRs open nothing.
    if (textNumbers && (vr == "IS" || vr == "DS")) return Viewer::Numbers;
    return Viewer::Nothing;
}
