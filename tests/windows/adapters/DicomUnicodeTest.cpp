#include "CDicomTag.h"
#include "DicomUnicode.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A Japanese person name in three component groups, ISO 2022 IR 87 designated by escapes.
const char* const kJapaneseName =
    "Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B=\x1b$B$d$^$@\x1b(B^\x1b$B$?$m$&\x1b(B";
const char16_t* const kJapaneseText = u"Yamada^Tarou=山田^太郎=やまだ^たろう";
} // namespace

TEST(DicomUnicode, DecodesWithTheCodePagesOfTheCharacterSet)
{
    struct Case
    {
        const char* bytes;
        const char* charset;
        const char16_t* text;
    } cases[] = {
        {"M\xfcller", "ISO_IR 100", u"Müller"},
        {"\xc4\xe9\xf3", "ISO_IR 126", u"Δισ"},
        {"\xbb\xe2\xe8", "ISO_IR 144", u"Лтш"},
        // An empty or unknown term is UTF-8 on this side.
        {"Gr\xc3\xbc\xc3\x9f", "", u"Grüß"},
        {"Gr\xc3\xbc\xc3\x9f", "ISO_IR 999", u"Grüß"},
        {"Gr\xc3\xbc\xc3\x9f", "ISO_IR 192", u"Grüß"},
        // "ISO_IR 148" is Latin-5, not the Japanese row its "ISO_IR 14" prefix would suggest.
        {"\xdd\xfe", "ISO_IR 148", u"İş"},
        {kJapaneseName, "\\ISO 2022 IR 87", kJapaneseText},
        {"", "ISO_IR 100", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DicomStringToUnicode(c.bytes, c.charset).str(), std::u16string(c.text)) << c.charset;
}

TEST(DicomUnicode, EncodesOrRefuses)
{
    auto latin = UnicodeToDicomString(CString(u"Müller"), "ISO_IR 100");
    ASSERT_TRUE(latin);
    EXPECT_STREQ(latin.get(), "M\xfcller");
    auto japanese = UnicodeToDicomString(CString(kJapaneseText), "\\ISO 2022 IR 87");
    ASSERT_TRUE(japanese);
    EXPECT_STREQ(japanese.get(), kJapaneseName);
    auto empty = UnicodeToDicomString(CString(), "ISO_IR 100");
    ASSERT_TRUE(empty);
    EXPECT_STREQ(empty.get(), "");
    EXPECT_FALSE(UnicodeToDicomString(CString(u"山田"), "ISO_IR 100"));
}

TEST(DicomUnicode, WideDisplayTextOfElements)
{
    // An empty character set reads as Latin-1; the pad to an even length stays, as the core keeps it.
    CDicomTag name(0x0010, 0x0010, CStringA("PN"), CStringA("M\xfcller^Hans"), CStringA("ISO_IR 100"));
    EXPECT_EQ(DataToCString(name, "").str(), u"Müller^Hans ");
    CDicomTag japanese(0x0010, 0x0010, CStringA("PN"), CStringA(kJapaneseName), CStringA("\\ISO 2022 IR 87"));
    EXPECT_EQ(DataToCString(japanese, "\\ISO 2022 IR 87").str(), kJapaneseText);
    unsigned char rows[2] = {0x00, 0x02};
    CDicomTag number(0x0028, 0x0010, 2, rows);
    EXPECT_EQ(DataToCString(number, "ISO_IR 100").str(), u"512 ");
}
