#include "BidiText.h"

#include <gtest/gtest.h>

// Numbers, with their sign and unit, are marked left to right; the rest of the text is kept as it is.
TEST(BidiText, NumbersWithTheirSignsAndUnitsAreMarkedLeftToRight)
{
    const std::u16string m = u"\u200E";
    const struct
    {
        std::u16string_view text;
        std::u16string expected;
    } cases[] = {
        {u"1.25 mm", m + u"1.25 mm" + m},
        {u"-500", m + u"-500" + m},
        {u"WL: 600, WW: 1600", u"WL: " + m + u"600" + m + u", WW: " + m + u"1600" + m},
        {u"12.5%", m + u"12.5%" + m},
        {u"512 x 512", m + u"512 x 512" + m},
        {u"90\u00B0 \u05D6\u05D5\u05D5\u05D9\u05EA", m + u"90\u00B0" + m + u" \u05D6\u05D5\u05D5\u05D9\u05EA"},
        {u"\u0633\u0645\u0643: 3-7", u"\u0633\u0645\u0643: " + m + u"3-7" + m},
        {u"Fr: 0", u"Fr: " + m + u"0" + m},
        {u"no digits - here", u"no digits - here"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BidiText::IsolateNumbers(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}
