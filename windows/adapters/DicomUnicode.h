// The Windows viewer's text boundary with the core: DICOM value bytes to UTF-16 and back, through the
// core's character-set table and conversions.
#pragma once

#include "CString.h"
#include "CStringA.h"

#include <memory>

class CDicomTag;

// The bytes decoded with the code pages of the Specific Character Set term (ISO 2022 escapes followed
// where the term declares code extensions). An empty or unknown term decodes as UTF-8. Bytes the
// character set cannot decode give an empty text.
CString DicomStringToUnicode(const CStringA& text, const CStringA& charset);

// The text encoded for a value in that character set; null when some character cannot be encoded.
std::unique_ptr<char[]> UnicodeToDicomString(const CString& text, const CStringA& charset);

// The element's display text (the core's DataToCString) as UTF-16. An empty character set reads as
// "ISO_IR 100"; person names keep their component groups in their own code pages.
CString DataToCString(const CDicomTag& tag, const CStringA& charset);

// The same without the display limit on long values: the whole text of a report's text values.
CString DataToCStringFullSize(const CDicomTag& tag, const CStringA& charset);

// A group or element number as the lists show it: four (or more) upper-case hex digits.
CString Hex4(unsigned value);
