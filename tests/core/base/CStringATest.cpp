/*
 * Pins down the edge cases of the string class and of CChar, which holds its text behind a plain
 * pointer: null and empty input, counts out of range, searching, trimming, case and formatting.
 * The last test turns to storage, checking that copies, moves and self-referring operations keep
 * the right bytes as a text grows and shrinks. Contents are mostly compared as C strings, so those
 * checks see nothing beyond the first zero byte.
 */
#include "CChar.h"
#include "CStringA.h"

#include <gtest/gtest.h>
#include <string>

TEST(CStringA, EmptyFormsAndSelfAssignment)
{
    CStringA a, b(static_cast<const char*>(nullptr)), c("x");
    c.Empty();
    for (const CStringA* s : {&a, &b, &c})
    {
        EXPECT_STREQ(*s, "");
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_TRUE(s->IsEmpty());
    }
    CStringA d("abc");
    d = d;
    EXPECT_STREQ(d, "abc");
    // The source is the string's own text, so its bytes must stay readable while the storage
    // grows.
    d += d;
    EXPECT_STREQ(d, "abcabc");
    // A negative repeat count gives an empty string.
    EXPECT_STREQ(CStringA('x', -3), "");
    EXPECT_STREQ(CStringA('x', 3), "xxx");
    EXPECT_STREQ(CStringA("abcdef", 3ul), "abc");
}

TEST(CStringA, SubstringBounds)
{
    CStringA abc("abc"), abcdef("abcdef");
    // Left returns the whole text for a negative count as well as for one that is too large.
    EXPECT_STREQ(abc.Left(-1), "abc");
    EXPECT_STREQ(abc.Left(5), "abc");
    EXPECT_STREQ(abc.Left(2), "ab");
    EXPECT_STREQ(abc.Right(3), "abc");
    // Right does not mirror Left: a count above the length gives an empty string, not the whole
    // text.
    EXPECT_STREQ(abc.Right(4), "");
    EXPECT_STREQ(abc.Right(1), "c");
    EXPECT_STREQ(abc.Mid(3), "");
    // Only five characters follow index 1, so the count of 6 is cut down; a count of -1 means up
    // to the end.
    EXPECT_STREQ(abcdef.Mid(1, 6), "bcdef");
    EXPECT_STREQ(abcdef.Mid(1, 2), "bc");
    EXPECT_STREQ(abcdef.Mid(1, -1), "bcdef");
    // The index equal to the length reads as the terminating zero.
    EXPECT_EQ(abc.GetAt(3), 0);
    EXPECT_EQ(abc[1], 'b');
}

TEST(CStringA, FindAndReplace)
{
    CStringA abc("abc"), empty;
    // An empty search text is found at the end, so the result is the length 3 and not 0.
    EXPECT_EQ(abc.Find(""), 3);
    EXPECT_EQ(empty.Find('a'), -1);
    EXPECT_EQ(abc.FindOneOf(""), -1);
    EXPECT_EQ(abc.FindOneOf("xc"), 2);
    EXPECT_EQ(abc.Find("bc", 1), 1);
    EXPECT_EQ(abc.Find("bc", 2), -1);
    EXPECT_EQ(abc.Find("abcd"), -1);
    EXPECT_EQ(CStringA("a.b.c").ReverseFind('.'), 3);

    // In the first row the replacement contains the search text, so the scan must continue behind
    // what it inserted or it would never finish. Replacing a text with itself reports 0.
    const struct
    {
        const char *text, *from, *to;
        int count;
        const char* result;
    } replacements[] = {
        {"O'Brien", "'", "''", 1, "O''Brien"},
        {"x\r\n\r\ny", "\r\n", "\n", 2, "x\n\ny"},
        {"abc", "b", "b", 0, "abc"},
        {"xaay", "a", "", 2, "xy"},
    };
    for (const auto& c : replacements)
    {
        CStringA text(c.text);
        EXPECT_EQ(text.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_STREQ(text, c.result);
    }
    CStringA ch("a.b.c");
    ch.Replace('.', '/');
    EXPECT_STREQ(ch, "a/b/c");

    CStringA aab("aab");
    // Only the first match goes: one of the two a's stays.
    EXPECT_EQ(aab.Remove('a'), 1);
    EXPECT_STREQ(aab, "ab");
}

TEST(CStringA, InsertDeleteFormat)
{
    CStringA date("20231231");
    date.Insert(4, '.');
    // The index counts the first dot: in "2023.1231" position 7 lies between month and day.
    date.Insert(7, '.');
    EXPECT_STREQ(date, "2023.12.31");
    CStringA s("abcdef");
    // Delete and Insert return the new length: 6 - 2 = 4, then 4 + 2 = 6.
    EXPECT_EQ(s.Delete(1, 2), 4);
    EXPECT_STREQ(s, "adef");
    EXPECT_EQ(s.Insert(0, "xy"), 6);
    EXPECT_STREQ(s, "xyadef");

    CStringA f;
    std::string longText(1000, 'q');
    f.Format("%s-%d", longText.c_str(), 42);
    EXPECT_EQ(std::string(f), longText + "-42");
}

TEST(CStringA, TrimRules)
{
    CStringA t(" \tx \r\n");
    t.Trim();
    // A trailing carriage return is not trimmed, so trimming stops there and the space before it
    // stays too.
    EXPECT_STREQ(t, "x \r");
    CStringA c("xxaxx");
    c.TrimLeft('x');
    EXPECT_STREQ(c, "axx");
    c.TrimRight('x');
    EXPECT_STREQ(c, "a");
    CStringA only("xxx");
    only.TrimRight('x');
    EXPECT_STREQ(only, "");
    CStringA set("-+a+-");
    set.TrimLeft("+-");
    EXPECT_STREQ(set, "a+-");
    set.TrimRight("+-");
    EXPECT_STREQ(set, "a");
    // A text made up entirely of characters from the set is left unchanged, whereas trimming by a
    // single character empties "xxx".
    CStringA allSet("+-+");
    allSet.TrimLeft("+-");
    allSet.TrimRight("+-");
    EXPECT_STREQ(allSet, "+-+");
}

TEST(CStringA, ComparisonsAndCase)
{
    CStringA a("abc");
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE(a < "abd");
    EXPECT_TRUE(CStringA("\xC3") > "a"); // bytes compare unsigned
    EXPECT_EQ(a.CompareNoCase("ABC"), 0);
    EXPECT_LT(a.Compare("abd"), 0);
    // Case changes touch ASCII letters only, so the byte 0xE9 must come through both calls
    // unaltered.
    CStringA u("aB\xE9");
    u.MakeUpper();
    EXPECT_STREQ(u, "AB\xE9");
    u.MakeLower();
    EXPECT_STREQ(u, "ab\xE9");
    CStringA r("abc");
    r.MakeReverse();
    EXPECT_STREQ(r, "cba");
    EXPECT_STREQ(CStringA("a") + "b" + 'c' + CStringA("d"), "abcd");
    EXPECT_STREQ("x" + CStringA("y"), "xy");
}

TEST(CChar, NullForEmpty)
{
    CChar c;
    EXPECT_EQ(static_cast<char*>(c), nullptr);
    // Assigning an empty text leaves a null pointer, just like a default-made object.
    EXPECT_EQ(c = "", nullptr);
    EXPECT_EQ(static_cast<void*>(c), nullptr);
    c = "abc";
    EXPECT_STREQ(static_cast<char*>(c), "abc");
    CChar d(c);
    EXPECT_STREQ(static_cast<char*>(d), "abc");
    // The copy has its own buffer, so neither object depends on the other's lifetime.
    EXPECT_NE(static_cast<char*>(d), static_cast<char*>(c));
}

// Texts either side of the inline size, grown and shrunk across it, moved, swapped and written through
// GetBuffer: each string keeps its own bytes. Run under ASan this also catches a stale heap text.
TEST(CStringA, ShortAndLongTextsAcrossTheInlineSize)
{
    const std::string fifteen(15, 'a'), sixteen(16, 'b'), long_(100, 'c');
    for (const std::string& text : {fifteen, sixteen, long_})
    {
        SCOPED_TRACE(text.size());
        CStringA s(text.c_str());
        CStringA copy(s), assigned;
        assigned = s;
        // Writing into the copy exposes shared storage: the original and the assigned string must
        // not change.
        copy.GetBuffer()[0] = 'X';
        EXPECT_STREQ(s, text.c_str());
        EXPECT_EQ(copy.GetAt(0), 'X');
        EXPECT_STREQ(assigned, text.c_str());

        CStringA moved(std::move(assigned));
        EXPECT_STREQ(moved, text.c_str());
        // A moved-from string is empty and can be assigned again, as the next step does.
        EXPECT_STREQ(assigned, "");
        assigned = "short";
        std::swap(moved, assigned);
        EXPECT_STREQ(moved, "short");
        EXPECT_STREQ(assigned, text.c_str());

        // Self-referring assignment and appends from the string's own bytes.
        s = s.GetString() + 1;
        // The source pointed one character into the string itself. Sixteen characters become
        // fifteen here, so the bytes must be taken before their old storage is overwritten or
        // released.
        EXPECT_STREQ(s, text.c_str() + 1);
        s += s.GetString();
        EXPECT_EQ(std::string(s), text.substr(1) + text.substr(1));
        s = s.Left(3);
        EXPECT_STREQ(s, text.substr(1, 3).c_str());
    }
    // Appending one character at a time crosses from inline to the heap.
    CStringA grown;
    std::string expected;
    for (int i = 0; i < 40; ++i)
    {
        grown += char('a' + i % 26);
        expected += char('a' + i % 26);
        ASSERT_EQ(std::string(grown), expected);
    }
    grown.Empty();
    EXPECT_TRUE(grown.IsEmpty());
    CStringA formatted;
    formatted.Format("%s-%0300d", "x", 7);
    // One character, a dash and a number padded to 300 digits make 302.
    EXPECT_EQ(formatted.GetLength(), 302);
    // Formatting again replaces the long text and does not append to it.
    formatted.Format("%d", 42);
    EXPECT_STREQ(formatted, "42");
    EXPECT_STREQ(CStringA('z', 20), std::string(20, 'z').c_str());
    EXPECT_STREQ(CStringA('\0', 20), "");
}
