#include "HtmlText.h"

#include <gtest/gtest.h>

TEST(HtmlText, EscapesOnlyTheMarkupCharacters)
{
    EXPECT_EQ(HtmlText::Escape("a<b&\"c>"), "a&lt;b&amp;&quot;c&gt;");
    EXPECT_EQ(HtmlText::Escape("M\xC3\xBCller 'x' /\\"), "M\xC3\xBCller 'x' /\\");
    EXPECT_EQ(HtmlText::Escape(""), "");
}

TEST(HtmlText, NumericReferencesPerCodePoint)
{
    const struct
    {
        std::u16string in;
        size_t max;
        const char* out;
    } cases[] = {
        {u"DOE^JOHN", std::u16string::npos, "&#68&#79&#69&#94&#74&#79&#72&#78"},
        {u"", std::u16string::npos, ""},
        {u"\u00FC\u5C71", std::u16string::npos, "&#252&#23665"},
        // An astral character is one reference, not two surrogates.
        {u"a\U0001F600b", std::u16string::npos, "&#97&#128512&#98"},
        // The limit counts UTF-16 units; a pair it would split is dropped whole.
        {u"ab\U0001F600", 3, "&#97&#98"},
        {u"ab\U0001F600", 4, "&#97&#98&#128512"},
        {u"abcdef", 2, "&#97&#98"},
        // Lone surrogates cannot be shown: they become the replacement character.
        {std::u16string{u'x', char16_t(0xDC00), char16_t(0xD800)}, std::u16string::npos,
         "&#120&#65533&#65533"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlText::NumericReferences(c.in, c.max), c.out) << c.out;
    EXPECT_EQ(HtmlText::NumericReferences(u"<&", std::u16string::npos, true), "&#60;&#38;");
}

TEST(HtmlText, EncodeSrcTouchesOnlyTheUnsafeSix)
{
    EXPECT_EQ(HtmlText::EncodeSrc("a<b&\"c_files/a<b&\"c_0001.jpg"), "a%3Cb&%22c_files/a%3Cb&%22c_0001.jpg");
    EXPECT_EQ(HtmlText::EncodeSrc("50%#1?x>y"), "50%25%231%3Fx%3Ey");
    // UTF-8 bytes, spaces and separators stay as they are.
    EXPECT_EQ(HtmlText::EncodeSrc("M\xC3\xBCller x/y\\z"), "M\xC3\xBCller x/y\\z");
}
