// The default corner-annotation lines of one modality: the thirteen prefix / element / suffix lines as the
// profile keeps them ("prefix|group|element|suffix", numbers decimal) and the built-in lines.
#pragma once

#include "CString.h"
#include "WinTypes.h"

#include <span>

// One line; empty when group and element are 0 and there is no suffix (its prefix is then dropped too).
struct ANNOTATIONDETAIL
{
    CString strPrefix;
    WORD nGroup = 0;
    WORD nElement = 0;
    CString strSuffix;

    bool IsEmpty() const { return nGroup == 0 && nElement == 0 && strSuffix.IsEmpty(); }
    // A line the user set up: an element with both numbers, or a suffix.
    bool IsUsable() const { return (nGroup != 0 && nElement != 0) || !strSuffix.IsEmpty(); }
    bool operator==(const ANNOTATIONDETAIL&) const = default;
};

constexpr int kAnnotationDetailCount = 13;

// The stored form: prefix, group and element in decimal, suffix, joined by '|'.
CString FormatAnnotationDetail(const ANNOTATIONDETAIL& item);
// Splits at the first three bars (the suffix keeps any further one) and reads group and element as 16-bit
// decimal numbers. A value with an empty group or element part, and one that gives an empty line, leaves
// the item empty and returns false.
bool ParseAnnotationDetail(const CString& value, ANNOTATIONDETAIL& item);

// The profile section of a modality: its name followed by "Details".
CString AnnotationDetailsSection(const CString& modality);

// Lines 1-3 (institution, referring physician, manufacturer) for every section, and the CT, MR or MG lines
// for "CTDetails", "MRDetails" and "MGDetails"; the items are emptied first. Spans shorter than 13 items
// are left alone.
void ApplyBuiltInAnnotationDetails(const CString& section, std::span<ANNOTATIONDETAIL> items);

// A prefix may not hold the separator: the reader would split inside it and shift every field.
bool IsValidAnnotationPrefix(const CString& prefix);
