/*
 * Turns a Specific Character Set value into a code page, and a code page into an iconv name, by
 * searching fixed tables in order. Both code page lookups share one search, with a flag that picks
 * the column and the rows that take part. The text conversions beside them copy bytes without
 * decoding.
 */
#include "DicomCharset.h"

#include "DicomCharsetTable.h"

#include <cstring>
#include <string_view>

using namespace dicomcharset;

namespace
{
constexpr size_t kStaticBufferSize = 4096;

bool RowMatches(const CharsetRow& row, std::string_view value, bool windows)
{
    // Unused term slots are null and must be skipped before the search.
    for (const char* term : row.terms)
        if (term && value.find(term) != std::string_view::npos) return true;
    return windows && row.windowsOnlyTerm && value.find(row.windowsOnlyTerm) != std::string_view::npos;
}

// The value is searched untrimmed, as a whole, in row order.
unsigned int LookUp(const char* charset, bool windows)
{
    // Null is treated like an empty value, which has its own default for each column.
    std::string_view value = charset ? charset : "";
    if (value.empty()) return windows ? kEmptyWindowsCodePage : kEmptyCodePage;
    for (const CharsetRow& row : kCharsetRows)
    {
        if (!windows && !row.inCodePageColumn) continue;
        // Row order decides, not the order within the value: "ISO 2022 IR 87\ISO 2022 IR 100"
        // gives 28591, because the row for 100 comes first.
        if (RowMatches(row, value, windows)) return windows ? row.windowsCodePage : row.codePage;
    }
    return windows ? kUnknownWindowsCodePage : kUnknownCodePage;
}

const char* CopyToBuffer(char (&buffer)[kStaticBufferSize], const char* text)
{
    // One byte is kept for the terminator. The cut counts bytes, so it can split a multi-byte
    // character; null text gives an empty string.
    size_t length = text ? strnlen(text, kStaticBufferSize - 1) : 0;
    if (length) std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}
} // namespace

unsigned int CStringCodePageToUINTCodePage(const CStringA& charset)
{
    return LookUp(charset.GetString(), true);
}

unsigned int CharsetTableCodePage(const char* charset)
{
    return LookUp(charset, false);
}

const char* CodePageEncodingName(unsigned int codePage)
{
    for (const CodePageEncoding& entry : kCodePageEncodings)
        if (entry.codePage == codePage) return entry.iconvName;
    return kAsciiEncoding;
}

CChar CStringToUTF8(const CStringA& text)
{
    CChar result;
    result = text.GetString();
    return result;
}

CChar CStringToANSI(const CStringA& text)
{
    return CStringToUTF8(text);
}

CStringA CharToCString(char* text, CStringA charset)
{
    return CStringA(text ? text : "");
}

CStringA CharToCStringSimple(char* text, const CStringA& charset)
{
    return CStringA(text ? text : "");
}

// Thread-local so that threads never overwrite each other's result.
const char* WstrToANSI(const char* text)
{
    thread_local char strOut[kStaticBufferSize];
    return CopyToBuffer(strOut, text);
}

const char* WstrToMstr(const char* text)
{
    // This buffer is separate from the one in WstrToANSI, so a result of each can be used
    // together, but two results of the same function cannot.
    thread_local char strOut[kStaticBufferSize];
    return CopyToBuffer(strOut, text);
}
