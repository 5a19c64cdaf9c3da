/*
 * Checks the UTF-16 string class against fixed texts: printf-like formatting, searching and
 * editing, conversion through the Windows-1252 code page and UTF-8, and clearing. Lengths and
 * positions count char16_t units, so a character beyond 16 bits counts as two.
 */
#include "CString.h"
#include "CStringA.h"
#include "Windows1252.h"

#include <cstdint>

#include <gtest/gtest.h>

TEST(CString, FormatsLikePrintfWithUtf16Text)
{
    // Keeps a copy of each result, because the one string s is formatted again for the next case
    // and the comparisons run together at the end.
    struct Case
    {
        CString got;
        const char16_t* want;
    };
    CString s;
    std::vector<Case> cases;
    s.Format(u"Step %d From %d", 3, 10);
    cases.push_back({s, u"Step 3 From 10"});
    s.Format(u"Step 1: Create frame %d from %d\r\nAvailable memory: %.2f MB", 12, 40, 1000.0);
    cases.push_back({s, u"Step 1: Create frame 12 from 40\r\nAvailable memory: 1000.00 MB"});
    s.Format(u"%04X|%-5s|%5s|%c|%%|%hs", 0x28, u"ab", u"\u00e9t\u00e9", u'\u05d0', "caf\xe9");
    cases.push_back({s, u"0028|ab   |  \u00e9t\u00e9|\u05d0|%|caf\u00e9"});
    s.Format(u"%ld. %s", 7L, u"Preset");
    cases.push_back({s, u"7. Preset"});
    // The star takes its width from the arguments: 4 pads the 7 with three spaces, which follow
    // the space in the format itself.
    s.Format(u"%I64d %.3s %*d", static_cast<long long>(-5000000000LL), u"abcdef", 4, 7);
    cases.push_back({s, u"-5000000000 abc    7"});
    // Every length of both integer kinds is read as its own type and cut back as printf does.
    s.Format(u"%hd|%hu|%hhd|%hhu|%hX|%d|%zd|%zu|%lx|%llo|%I64u", 70000, 70000u, 200, 300u, 0x12345u, -7,
             intptr_t(-3), size_t(1) << 40, 0xFFFFFFFFFFul, 8ull, 18446744073709551615ull);
    // With h, 70000 - 65536 leaves 4464 and 0x12345 leaves 2345; with hh, 200 - 256 gives -56 and
    // 300 - 256 gives 44.
    cases.push_back({s, u"4464|4464|-56|44|2345|-7|-3|1099511627776|ffffffffff|10|18446744073709551615"});
    // Extra arguments are ignored, as a shorter format does with the movie figure.
    s.Format(u"Step %d From %d", 1, 2, 3.5);
    cases.push_back({s, u"Step 1 From 2"});
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.got.ToUtf8();
}

TEST(CString, EditingMembers)
{
    CString s(u"  Hello, World  ");
    s.Trim();
    EXPECT_EQ(s, u"Hello, World");
    EXPECT_EQ(s.Find(u','), 5);
    EXPECT_EQ(s.Find(u"World"), 7);
    EXPECT_EQ(s.Mid(7), u"World");
    EXPECT_EQ(s.Left(5), u"Hello");
    EXPECT_EQ(s.Right(5), u"World");
    EXPECT_EQ(s.Mid(40), u"");
    EXPECT_EQ(s.Right(99), s);
    EXPECT_EQ(s.Replace(u"o", u"0"), 2);
    EXPECT_EQ(s, u"Hell0, W0rld");
    EXPECT_EQ(CString(u"\u00c9dition").CompareNoCase(u"\u00e9DITION"), 0);
    EXPECT_LT(CString(u"abc").CompareNoCase(u"ABD"), 0);
    CString u(u"stra\u00dfe \u00e9");
    // Capitals replace letters one for one, so the sharp s stays as it is instead of growing the
    // text to SS.
    EXPECT_EQ(u.MakeUpper(), u"STRA\u00dfE \u00c9");
    CString b;
    char16_t* p = b.GetBuffer(8);
    p[0] = u'o';
    p[1] = u'k';
    p[2] = 0;
    // Without an argument the length comes from the terminator written at p[2], so it is 2 and not
    // the 8 units asked for.
    b.ReleaseBuffer();
    EXPECT_EQ(b, u"ok");
    EXPECT_EQ(b.GetLength(), 2);
}

TEST(CString, ConvertsThroughTheCodePageAndUtf8)
{
    // 0x80 is the euro sign in the code page, 0xE9 e-acute; 0x81 has no character.
    EXPECT_EQ(CString("\x80 caf\xe9 \x81"), u"\u20ac caf\u00e9 \u0081");
    EXPECT_EQ(CString(CStringA("\x93quoted\x94")), u"\u201cquoted\u201d");
    // The Hebrew letter has no place in the code page and becomes a question mark.
    EXPECT_EQ(CString(u"\u20ac\u00e9\u05d0").ToAnsi(), "\x80\xe9?");
    EXPECT_EQ(Windows1252::Encode(Windows1252::Decode(std::string("\x81\x8d\x8f\x90\x9d", 5))),
              std::string("\x81\x8d\x8f\x90\x9d", 5));
    const CString round = CString::FromUtf8("\xc3\xa9\xf0\x9f\x98\x80");
    // One unit for the e-acute and a surrogate pair for the emoji; ToUtf8 must join the pair again
    // into one four-byte sequence.
    EXPECT_EQ(round.GetLength(), 3);
    EXPECT_EQ(round.ToUtf8(), "\xc3\xa9\xf0\x9f\x98\x80");
    // Broken UTF-8 becomes replacement characters, never a read past the end.
    EXPECT_EQ(CString::FromUtf8("a\xe2\x82"), u"a\ufffd\ufffd");
}

TEST(CString, SecureEmptyLeavesNothing)
{
    CString s(u"secret password");
    s.SecureEmpty();
    EXPECT_TRUE(s.IsEmpty());
}
