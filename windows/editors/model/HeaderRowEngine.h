// The rows of the header viewers' element lists: which elements a tab and the filters let through,
// their six cells, their colours, and which viewer a double-click on one opens.
#pragma once

#include "CString.h"
#include "CStringA.h"
#include "WinTypes.h"

#include <vector>

class CDicomTag;

// How a row is painted.
enum class HeaderRowStyle
{
    Plain,     // black on light grey
    ReadOnly,  // red on darker grey in every cell (group lengths and the blank row of an empty item)
    Protected, // blue on light grey
    MissingVR  // the VR cell red, the others black, on light grey
};

// Which colour rules a list applies: group lengths only, or the editability rules of the sequence
// item viewer (read-only elements red, protected ones blue).
enum class HeaderRowColours
{
    GroupLengths,
    Editability
};

struct HeaderRow
{
    CDicomTag* tag = nullptr; // null for the blank row of an item without elements
    CString cells[6];
    HeaderRowStyle style = HeaderRowStyle::Plain;
};

struct HeaderRowFilter
{
    int tab = 0; // 0 "All", 1 "Patient", 2 "Study / Series", 3 "Physician", 4 "Image"
    bool hideZeroLength = false;
    bool hidePrivate = false;
};

class HeaderRowEngine
{
  public:
    enum Column
    {
        GroupColumn,
        ElementColumn,
        DescriptionColumn,
        VRColumn,
        SizeColumn,
        ValueColumn
    };
    // Longer value texts are cut to their first kCutLength characters and "...".
    static constexpr int kLongestValue = 8191;
    static constexpr int kCutLength = 8188;

    static bool PassesTab(const CDicomTag& tag, int tab);
    static bool Passes(const CDicomTag& tag, const HeaderRowFilter& filter);

    // The element's VR, else the dictionary's; may be empty.
    static CStringA DisplayVR(const CDicomTag& tag);
    // "FFFFFFFF" for the undefined length, else decimal.
    static CString SizeText(const CDicomTag& tag);
    // The value decoded with the character set, dates and times formatted, long texts cut.
    static CString ValueText(const CDicomTag& tag, const CStringA& charset);
    static CString CutText(const CString& text);

    static HeaderRowStyle StyleOf(const CDicomTag& tag, HeaderRowColours colours);
    static HeaderRow MakeRow(CDicomTag& tag, const CStringA& charset, HeaderRowColours colours);

    // The rows of a list of elements (a data set's top level), in order; empty slots are skipped.
    static std::vector<HeaderRow> ListRows(const std::vector<CDicomTag*>& elements, const CStringA& charset,
                                           const HeaderRowFilter& filter, HeaderRowColours colours);

    // The character set of an item: its own non-empty (0008,0005), else the one given. Never the
    // set of an item shown before.
    static CStringA ItemCharset(const CDicomTag& item, const CStringA& given);
    // The rows of one item of a sequence: none when there is no such item, one blank row when the item
    // has no elements. The tab of the filter is not applied. usedCharset receives the item's set.
    static std::vector<HeaderRow> ItemRows(const CDicomTag* sequence, int item, const CStringA& given,
                                           const HeaderRowFilter& filter, HeaderRowColours colours,
                                           CStringA* usedCharset = nullptr);

    // The first element with that group and element.
    static CDicomTag* FindTag(const std::vector<CDicomTag*>& elements, unsigned short group,
                              unsigned short element);
    // The group and element of a row, read back from its first two cells as hexadecimal.
    static bool ParseRowTag(const CString& groupCell, const CString& elementCell, unsigned short& group,
                            unsigned short& element);

    static COLORREF TextColour(HeaderRowStyle style, int column);
    static COLORREF BackColour(HeaderRowStyle style, int column);

    enum class Viewer
    {
        Nothing,
        Sequence,
        EmptySequence,
        Hex,
        Numbers
    };
    // What a double-click opens: sequences (SQ, UN of undefined length, any undefined length in an
    // implicit VR data set), the hex viewer for OB, OW, UN and no VR, the number list for the binary
    // numbers and, with textNumbers, for IS and DS.
    static Viewer ViewerFor(const CDicomTag& tag, bool implicitVR, bool textNumbers);
};
