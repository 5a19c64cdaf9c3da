/*
 * Runs a table of names through MakeValidFileName: reserved characters turn into spaces, the ends
 * are trimmed, and a result of just one or two dots becomes empty.
 */
#include "MakeValidFileName.h"

#include <gtest/gtest.h>

TEST(MakeValidFileName, ReplacesReservedCharactersAndTrims)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"DOE^JOHN", "DOE JOHN"},
        {"  a\\b/c:d<e>f*g\"h?i|j \t\r\n", "a b c d e f g h i j"},
        {"^^", ""},
        {"", ""},
        {"M\xC3\xBCller^Hans", "M\xC3\xBCller Hans"},
        {".", ""},
        {" .. ", ""},
        {"^..^", ""},
        {"...", "..."},
        {"a.", "a."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeValidFileName(c.in), c.out) << c.in;
}
