// The Specific Character Set table and the core's conversions between DICOM text and its CStringA.
#pragma once

#include "CChar.h"
#include "CStringA.h"

// The Windows code page of a (0008,0005) value: the first table row with a term anywhere in the value.
unsigned int CStringCodePageToUINTCodePage(const CStringA& charset);

// The portable code page of a (0008,0005) value; 0 (ASCII) for an empty or unknown value.
unsigned int CharsetTableCodePage(const char* charset);

// The iconv encoding that decodes a code page; "ASCII" for any code page without one.
const char* CodePageEncodingName(unsigned int codePage);

// The core keeps DICOM text as its bytes: these copy the text and ignore the character set.
CChar CStringToUTF8(const CStringA& text);
CChar CStringToANSI(const CStringA& text);
CStringA CharToCString(char* text, CStringA charset);
CStringA CharToCStringSimple(char* text, const CStringA& charset);

// Copy into a buffer of the calling thread (4095 bytes and the NUL at most, longer text is cut) that
// stays valid until the same function runs again on that thread.
const char* WstrToANSI(const char* text);
const char* WstrToMstr(const char* text);
