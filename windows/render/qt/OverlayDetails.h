// The detail lines of a frame's corner texts: which element each of the thirteen lines shows, taken from
// the user's rows for the frame's modality in the profile or from the built-in sets, and the text a line
// reads.
#pragma once

#include "CString.h"
#include "OverlayTextModel.h"
#include "WinTypes.h"

#include <array>
#include <span>
#include <string>

class CDicomHeader;

// One detail line: prefix, element and suffix; group and element 0 make a literal line whose text is the
// suffix. With an empty suffix as well the item gives no line.
struct tagOVERLAY_DETAIL
{
    CString strPrefix;
    WORD wGroup = 0;
    WORD wElement = 0;
    CString strSuffix;

    bool IsLiteral() const { return wGroup == 0 && wElement == 0; }
};

constexpr int kOverlayDetailCount = 13;

// Items 0-12 from the user's rows of section "<Modality>Details", or, when no row gives a usable item,
// the defaults: Institution, Referring Physician and Manufacturer, and for "CT", "MR" and "MG" their own
// lines. Spans shorter than 13 items are left alone.
void GetOverlayDetails(CDicomHeader* pHeader, std::span<tagOVERLAY_DETAIL> items);
// The same for the ruler labels of annotated images: no mammography lines.
void GetModalityDetails(CDicomHeader* pHeader, std::span<tagOVERLAY_DETAIL> items);
// Items 0-12 from the user's rows only (each "prefix|group|element|suffix", numbers decimal).
void LoadOverlayDetails(CDicomHeader* pHeader, std::span<tagOVERLAY_DETAIL> items);

// The line an item draws on the frame (frame number within its file, for the pixel spacing); empty for
// no line.
CString GetOverlayDetailText(CDicomHeader* pHeader, unsigned long frame, const tagOVERLAY_DETAIL& item);
// The line as the overlay font fitting measures it: decimal values shortened to "%d" or "%.2f".
CString GetOverlayDetailSampleText(CDicomHeader* pHeader, unsigned long frame, const tagOVERLAY_DETAIL& item);
// The thirteen lines of a frame in either form: the overlay texts' detail source, which the application
// installs at start.
void GetOverlayDetailLines(CDicomHeader* pHeader, int frame, bool sampleForm,
                           std::array<std::u16string, kOverlayDetailLines>& lines);
