// Turns DICOM text bytes into UTF-8 for display and edited UTF-8 back into DICOM bytes.
#pragma once

#include "CStringA.h"

#include <cstdio>

class CDicomHeader;
class CDicomTag;

class NSDicomString
{
  public:
    // The code page of a (0008,0005) value (0 = ASCII for an empty or unknown value).
    static unsigned short getCodePage(const char* charset);

    // The iconv encoding of that code page.
    static const char* getNSEncoding(const char* charset);

    // The bytes decoded with the encoding of the code page; empty when they cannot be decoded.
    static CStringA getStringSimple_ofCodepage(const char* bytes, unsigned int codePage);

    // The bytes decoded under the data set's character set. Code extensions (ISO 2022) switch set at
    // each escape sequence and return to the first value's set at every delimiter; the VR says which
    // delimiters there are (none given: treated as a person name, whose "=" separates component groups).
    static CStringA getString_ofCodepage(const char* bytes, const char* charset, const char* vr = nullptr);

    // The bytes decoded as the Windows viewer reads them: terms with code extensions through ISO 2022,
    // others with the code page of the term's Windows column. Empty when they cannot be decoded.
    static CStringA getDisplayString_ofCharset(const char* bytes, const CStringA& charset,
                                               const char* vr = nullptr);

    // The UTF-8 text encoded in the data set's character set; empty when it cannot be encoded.
    static CStringA getCString_ofCodepage(const CStringA& text, const char* charset,
                                          const char* vr = nullptr);

    // The path with a trailing "/"; an empty path gives "/".
    static CStringA addPathSymbol(const CStringA& path);

    // Header text export (NSDicomStringExport.cpp): a UTF-8 file with BOM and CR LF, one line per
    // element; the path is used as given. The file replaces an older one only once complete; false when
    // it could not be written (nothing then changed at the path).
    static bool saveAsText_withName(CDicomHeader* header, const CStringA& path);
    // The same text (byte-order mark and lines) into an open file, for callers that place the file
    // themselves; false when a write failed.
    static bool writeText_toFile(CDicomHeader* header, FILE* file);
    static void writeTagInTextFile_ofCodePage_ofFile_inTextFile_withTab(CDicomTag* element,
                                                                        const CStringA& charset,
                                                                        CDicomHeader* header, FILE* file,
                                                                        int level);
};
