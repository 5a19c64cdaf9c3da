// The built-in corner-text lines of the default annotations: which element each numbered line shows,
// with the text before and after its value, for every modality and for CT, MR and MG.
#pragma once

#include "WinTypes.h"

#include <span>

class CString;

struct DefaultAnnotationLine
{
    int item;               // the line's number, 0 ... 11
    const char16_t* prefix; // null: the line keeps the prefix it has
    WORD group, element;
    const char16_t* suffix; // null: the line keeps the suffix it has
};

// The lines every modality shows: institution, referring physician and manufacturer.
std::span<const DefaultAnnotationLine> CommonAnnotationLines();
// The lines of a modality's section ("CTDetails", "MRDetails", "MGDetails"); none for another section.
std::span<const DefaultAnnotationLine> ModalityAnnotationLines(const CString& section);
