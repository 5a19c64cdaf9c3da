// Header text export: each element of a data set, with everything below it, as one tab-separated
// line of tag, description, VR, length and value.
#pragma once

#include "CStringA.h"

#include <cstdio>

class CDicomHeader;
class CDicomTag;

// The core's form: values as the data set's bytes, items get a line of their own and raise the level.
void WriteDicomTag(FILE* file, CDicomHeader* header, CDicomTag* element, int level, CStringA charset);

// The lines of one element and its children. utf8: text values decoded to UTF-8 with the character
// set, and items without a line of their own (the elements of an item sit one level below its sequence).
void WriteHeaderExportLines(FILE* file, CDicomTag* element, int level, const CStringA& charset, bool utf8);
