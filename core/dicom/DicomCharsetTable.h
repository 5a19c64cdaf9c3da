// Data of the character-set tables: Specific Character Set terms, code pages, iconv names and ISO 2022 sets.
#pragma once

#include <array>

namespace dicomcharset
{
// One row of the Specific Character Set table. The rows are searched in order for a term anywhere in
// the whole (0008,0005) value; "ISO_IR 13" and "ISO_IR 14" occur inside later ISO_IR numbers, so the
// Japanese rows must stay behind the rows of those numbers.
struct CharsetRow
{
    std::array<const char*, 4> terms; // searched by both lookups; null entries are unused
    const char* windowsOnlyTerm;      // searched only for the Windows code page
    unsigned int windowsCodePage;
    unsigned int codePage; // the code page of the portable lookup
    bool inCodePageColumn; // rows that only the Windows table has are skipped by the portable lookup
};

// An empty value and a value that matches no row.
inline constexpr unsigned int kEmptyWindowsCodePage = 65001;
inline constexpr unsigned int kEmptyCodePage = 0;
inline constexpr unsigned int kUnknownWindowsCodePage = 65001;
inline constexpr unsigned int kUnknownCodePage = 0;

inline constexpr std::array<CharsetRow, 17> kCharsetRows = {{
    {{nullptr, nullptr, nullptr, nullptr}, "ISO_IR 6", 20127, 0, false},
    {{"ISO_IR 126", "ISO 2022 IR 126", nullptr, nullptr}, nullptr, 28597, 28597, true},
    {{"ISO_IR 100", "ISO 2022 IR 100", nullptr, nullptr}, nullptr, 28591, 28591, true},
    {{"ISO_IR 101", "ISO 2022 IR 101", nullptr, nullptr}, nullptr, 28592, 28592, true},
    {{"ISO_IR 109", "ISO 2022 IR 109", nullptr, nullptr}, nullptr, 28593, 28593, true},
    {{"ISO_IR 110", "ISO 2022 IR 110", nullptr, nullptr}, nullptr, 28594, 28594, true},
    {{"ISO_IR 148", "ISO 2022 IR 148", nullptr, nullptr}, nullptr, 28599, 28599, true},
    {{"ISO_IR 127", "ISO 2022 IR 127", nullptr, nullptr}, nullptr, 28596, 28596, true},
    {{"ISO_IR 138", "ISO 2022 IR 138", nullptr, nullptr}, nullptr, 28598, 28598, true},
    {{"ISO_IR 144", "ISO 2022 IR 144", nullptr, nullptr}, nullptr, 28595, 28595, true},
    {{"ISO_IR 149", "ISO 2022 IR 149", nullptr, nullptr}, nullptr, 949, 949, true},
    {{"ISO_IR 192", "ISO 2022 IR 192", nullptr, nullptr}, "ISO_IR 196", 65001, 65001, true},
    {{nullptr, nullptr, nullptr, nullptr}, "ISO 2022 IR 196", 28598, 0, false},
    {{"GB18030", nullptr, nullptr, nullptr}, nullptr, 54936, 54936, true},
    {{"ISO_IR 166", "ISO 2022 IR 166", nullptr, nullptr}, nullptr, 874, 874, true},
    {{"ISO_IR 13", "ISO 2022 IR 13", "ISO_IR 14", "ISO 2022 IR 14"}, nullptr, 932, 932, true},
    {{"ISO_IR 87", "ISO 2022 IR 87", "ISO_IR 159", "ISO 2022 IR 159"}, nullptr, 50222, 50222, true},
}};

// The iconv encoding of each code page; any other code page (0 included) is ASCII.
struct CodePageEncoding
{
    unsigned int codePage;
    const char* iconvName;
};

inline constexpr const char* kAsciiEncoding = "ASCII";

inline constexpr std::array<CodePageEncoding, 18> kCodePageEncodings = {{
    {20127, "ASCII"},
    {28597, "ISO-8859-7"},
    {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},
    {28599, "ISO-8859-9"},
    {28596, "ISO-8859-6"},
    {28598, "ISO-8859-8"},
    {28595, "ISO-8859-5"},
    {949, "EUC-KR"},
    {51949, "EUC-KR"},
    {65001, "UTF-8"},
    {54936, "GB18030"},
    {874, "ISO-8859-11"},
    {932, "SHIFT_JIS"},
    {50222, "ISO-2022-JP"},
    {28605, "ISO-8859-15"},
}};

// ---- ISO 2022 code extensions ----

// How the bytes of a run in one graphic set become input for iconv.
enum class RunForm : unsigned char
{
    AsIs,       // the bytes are already in the iconv encoding
    HighBit,    // a double-byte set invoked in GL: set bit 7 of both bytes (EUC form)
    EucJpPlane2 // JIS X 0212 in GL: EUC-JP writes it as 0x8F followed by both bytes with bit 7 set
};

struct GraphicSet
{
    const char* escape;    // the bytes after ESC that designate the set
    unsigned char element; // 0 = G0 (GL bytes 0x21-0x7E), 1 = G1 (GR bytes 0xA0-0xFF)
    unsigned char bytesPerChar;
    const char* iconvName;
    RunForm form;
};

// Indices into kGraphicSets; kNoSet marks an element without a designation.
inline constexpr int kNoSet = -1;
enum GraphicSetIndex : int
{
    kAscii = 0,
    kJisRoman,
    kJisKatakana,
    kJis0208,
    kJis0208Old,
    kJis0212,
    kLatin1,
    kLatin2,
    kLatin3,
    kLatin4,
    kCyrillic,
    kArabic,
    kGreek,
    kHebrew,
    kLatin5,
    kThai,
    kLatin9,
    kKsX1001,
    kGb2312,
    kGb2312InG0,
    kKsX1001InG0,
    kGraphicSetCount
};

inline constexpr std::array<GraphicSet, kGraphicSetCount> kGraphicSets = {{
    {"(B", 0, 1, "ASCII", RunForm::AsIs},
    // JIS X 0201 Roman differs from ASCII only at 0x5C and 0x7E, which DICOM keeps as ASCII.
    {"(J", 0, 1, "ASCII", RunForm::AsIs},
    {")I", 1, 1, "SHIFT_JIS", RunForm::AsIs},
    {"$B", 0, 2, "EUC-JP", RunForm::HighBit},
    {"$@", 0, 2, "EUC-JP", RunForm::HighBit},
    {"$(D", 0, 2, "EUC-JP", RunForm::EucJpPlane2},
    {"-A", 1, 1, "ISO-8859-1", RunForm::AsIs},
    {"-B", 1, 1, "ISO-8859-2", RunForm::AsIs},
    {"-C", 1, 1, "ISO-8859-3", RunForm::AsIs},
    {"-D", 1, 1, "ISO-8859-4", RunForm::AsIs},
    {"-L", 1, 1, "ISO-8859-5", RunForm::AsIs},
    {"-G", 1, 1, "ISO-8859-6", RunForm::AsIs},
    {"-F", 1, 1, "ISO-8859-7", RunForm::AsIs},
    {"-H", 1, 1, "ISO-8859-8", RunForm::AsIs},
    {"-M", 1, 1, "ISO-8859-9", RunForm::AsIs},
    {"-T", 1, 1, "TIS-620", RunForm::AsIs},
    {"-b", 1, 1, "ISO-8859-15", RunForm::AsIs},
    {"$)C", 1, 2, "EUC-KR", RunForm::AsIs},
    {"$)A", 1, 2, "GB2312", RunForm::AsIs},
    // Designations some writers use although DICOM does not define them; read, never written.
    {"$A", 0, 2, "GB2312", RunForm::HighBit},
    {"$(C", 0, 2, "EUC-KR", RunForm::HighBit},
}};

// The graphic sets a Defined Term of (0008,0005) declares for G0 and G1. "ISO_IR n" terms are
// accepted for their "ISO 2022 IR n" twins, since some writers mix the two forms.
struct CodeExtensionTerm
{
    const char* number; // the text after "ISO 2022 IR " or "ISO_IR "
    int g0;
    int g1;
};

inline constexpr std::array<CodeExtensionTerm, 18> kCodeExtensionTerms = {{
    {"6", kAscii, kNoSet},
    {"13", kJisRoman, kJisKatakana},
    {"14", kJisRoman, kNoSet},
    {"87", kJis0208, kNoSet},
    {"159", kJis0212, kNoSet},
    {"100", kAscii, kLatin1},
    {"101", kAscii, kLatin2},
    {"109", kAscii, kLatin3},
    {"110", kAscii, kLatin4},
    {"144", kAscii, kCyrillic},
    {"127", kAscii, kArabic},
    {"126", kAscii, kGreek},
    {"138", kAscii, kHebrew},
    {"148", kAscii, kLatin5},
    {"166", kAscii, kThai},
    {"203", kAscii, kLatin9},
    {"149", kAscii, kKsX1001},
    {"58", kAscii, kGb2312},
}};

// Character sets that exclude code extensions: a first value among them decodes the whole value.
inline constexpr std::array<const char*, 3> kStandAloneTerms = {"ISO_IR 192", "GB18030", "GBK"};
} // namespace dicomcharset
