// Header text export: each element of a data set, with everything below it, as one tab-separated
// line of tag, description, VR, length and value.
#pragma once

#include "CStringA.h"

#include <cstdio>

class CDicomHeader;
class CDicomTag;

// How the lines are written.
enum class HeaderExportForm
{
    // Values as the data set's bytes; items get a line of their own and raise the level.
    Bytes,
    // Text values decoded to UTF-8; items have no line of their own (their elements sit one level
    // below their sequence).
    Utf8,
    // The lines of Bytes, with text values decoded under the element's character set and every
    // character written as UTF-16 little endian (the caller writes the FF FE mark first).
    Utf16
};

// The core's form (Bytes), or with unicode set the UTF-16 form. False when a write failed.
bool WriteDicomTag(FILE* file, CDicomHeader* header, CDicomTag* element, int level, CStringA charset,
                   bool unicode = false);

// The lines of one element and its children; false when a write failed.
bool WriteHeaderExportLines(FILE* file, CDicomTag* element, int level, const CStringA& charset,
                            HeaderExportForm form);
