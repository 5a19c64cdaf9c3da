/*
 * Pins down how CDicomVR stores, guesses and classifies a value representation. An object carries
 * two texts, the VR and a possible VR: GetVR falls back to the possible one when the VR is empty,
 * while IsValidVR and the class tests go by the VR alone. FindPossibleVR makes a guess from the
 * length and bytes of a value, and GetPossibleVR does so just when there is no text to return yet.
 * Most tests run tables of codes or values, and several compare the member form with the static
 * form of the same name.
 */
#include "CDicomVR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Uses a fresh object per value, so GetVR can return nothing but the guess just made. It returns a
// std::string, which makes the comparison in the table test one of text, not of pointers.
std::string Guess(std::vector<unsigned char> value, bool longLength = false)
{
    CDicomVR vr;
    EXPECT_TRUE(vr.FindPossibleVR(value.data(), static_cast<unsigned int>(value.size()), longLength));
    return std::string(vr.GetVR());
}

// Copies the number in the byte order of the host, the order in which the guess has to read it
// back.
template <typename T> std::vector<unsigned char> HostBytes(T value)
{
    std::vector<unsigned char> bytes(sizeof value);
    memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}
} // namespace

TEST(CDicomVR, StartsEmptyAndStoresUpperCase)
{
    CDicomVR vr;
    EXPECT_STREQ(vr.GetVR(), "");
    vr.SetVR("ob");
    EXPECT_STREQ(vr.GetVR(), "OB");
    EXPECT_TRUE(vr.IsBinary());
    EXPECT_TRUE(vr.IsEqual("Ob"));
    // The static check takes the text as it stands, so "ob" fails, while SetVR upper-cases before
    // storing and IsEqual ignores case.
    EXPECT_FALSE(CDicomVR::IsValidVR(CStringA("ob")));
    EXPECT_TRUE(vr.IsValidVR());
    vr.SetVR(CStringA("ds"));
    EXPECT_STREQ(vr.GetVR(), "DS");
    // Codes that are not two capitals are kept upper-cased as text, unknown ones too.
    for (const char* code : {"oB", "Ob", "zz", "ZZ", "O", "obx", "o1", ""})
    {
        std::string upper(code);
        for (char& c : upper)
            c = char(toupper(c));
        vr.SetVR(code);
        EXPECT_EQ(std::string(vr.GetVR()), upper) << code;
        vr.SetVR(CStringA(code));
        EXPECT_EQ(std::string(vr.GetVR()), upper) << code;
    }
    // A null text empties the VR just as "" does. The cast picks the const char* overload.
    vr.SetVR(static_cast<const char*>(nullptr));
    EXPECT_STREQ(vr.GetVR(), "");

    CDicomVR guessed;
    guessed.SetPossibleVR("lo");
    EXPECT_STREQ(guessed.GetVR(), "LO");  // no VR: the possible VR
    EXPECT_FALSE(guessed.IsLongString()); // class tests look at the VR alone
    guessed.SetVR("pn");
    EXPECT_STREQ(guessed.GetVR(), "PN");

    // Both copies are taken while the VR is PN and the possible VR is LO. Clear then has to empty
    // both texts of the source, or GetVR would fall back to LO, and must leave the copies alone.
    CDicomVR copy(guessed), assigned;
    assigned = guessed;
    guessed.Clear();
    EXPECT_STREQ(guessed.GetVR(), "");
    EXPECT_STREQ(copy.GetVR(), "PN");
    EXPECT_STREQ(assigned.GetVR(), "PN");
    copy.SetVR("");
    EXPECT_STREQ(copy.GetVR(), "LO"); // the copy kept the possible VR too
}

TEST(CDicomVR, GetPossibleVRGuessesOnceAndKeepsIt)
{
    auto date = Bytes("20231231");
    auto text = Bytes("MONOCHROME2");
    CDicomVR vr;
    EXPECT_STREQ(vr.GetPossibleVR(date.data(), 8, false), "DA");
    EXPECT_STREQ(vr.GetPossibleVR(text.data(), 11, false), "DA"); // kept, the value is not looked at again
    EXPECT_STREQ(vr.GetVR(), "DA");

    CDicomVR known;
    known.SetVR("UI");
    EXPECT_STREQ(known.GetPossibleVR(date.data(), 8, false), "UI");
    // Emptying the VR shows that the call above stored no guess: had it kept DA for the date,
    // GetVR would now return that and the value would not be looked at. The null value gives CS
    // instead.
    known.SetVR("");
    EXPECT_STREQ(known.GetPossibleVR(nullptr, 0, false), "CS");
}

// The length picks the rules before the content does. "1230" has 4 bytes and becomes IS although
// it could be a time, while "12345" has 5 and becomes TM.
TEST(CDicomVR, FindPossibleVRGuesses)
{
    struct Case
    {
        std::vector<unsigned char> value;
        bool longLength;
        const char* expected;
    };
    // 70 plain characters, and the same with one control byte. The control byte turns UT into OB
    // when the length field is long, and makes no difference when it is short: both are ST.
    const std::string seventy(70, 'x');
    std::string seventyBinary(70, 'x');
    seventyBinary[30] = 0x01;
    // The rows sit on both sides of the limits: 1023 bytes give ST and 1024 LT, 10239 still LT and
    // 10240 CS. Years run from 1900 to 2099, and month 13 or day 32 makes a date CS, not IS. A
    // time may have second 60, but minute 61 turns "126100" into IS. 16 capitals pass as CS and 17
    // become LO. Dots are weighed too: "1.5" is DS, "1.2.3" is SH, and the longer
    // "1.2.840.10008.5.1.4" is UI.
    const Case cases[] = {
        // Absent, undefined, long-length values.
        {{}, false, "CS"},
        {{}, true, "CS"},
        {Bytes(seventy), false, "ST"},
        {Bytes(seventy), true, "UT"},
        {Bytes(seventyBinary), true, "OB"},
        {Bytes(seventyBinary), false, "ST"},
        {Bytes(std::string(1023, 'a')), false, "ST"},
        {Bytes(std::string(1024, 'a')), false, "LT"},
        {Bytes(std::string(10239, 'a')), false, "LT"},
        {Bytes(std::string(10240, 'a')), false, "CS"},
        {Bytes(std::string(2, '\xC0')), true, "UT"}, // 0xC0 is not binary
        {Bytes(std::string(2, '\xC1')), true, "OB"},
        // Length 1, 2, 4 and 8.
        {Bytes("0"), false, "CS"},
        {{0xFF, 0xFF}, false, "SS"},
        {{0x01, 0x00}, false, "US"},
        {Bytes("12"), false, "IS"},
        {Bytes(" 1"), false, "IS"},
        {Bytes("AB"), false, "CS"},
        {Bytes("045Y"), false, "AS"},
        {Bytes("012d"), false, "AS"},
        {Bytes(" 12W"), false, "AS"},
        {Bytes("045X"), false, "CS"},
        {Bytes("1234"), false, "IS"},
        {Bytes("12.5"), false, "CS"},
        {HostBytes<uint32_t>(0x80), false, "UL"},
        {HostBytes<int32_t>(-2), false, "SL"},
        {Bytes("20231231"), false, "DA"},
        {Bytes("19000101"), false, "DA"},
        {Bytes("20991231"), false, "DA"},
        {Bytes("18991231"), false, "CS"},
        {Bytes("21001231"), false, "CS"},
        {Bytes("20231331"), false, "CS"},
        {Bytes("20231232"), false, "CS"},
        {Bytes("10:20:30"), false, "CS"},
        {Bytes("1234 678"), false, "IS"},
        {Bytes("1234 67A"), false, "CS"},
        {HostBytes<double>(1.5), false, "FD"},
        // Other lengths.
        {Bytes("   "), false, "CS"},
        {Bytes("123456"), false, "TM"},
        {Bytes("235960"), false, "TM"},
        {Bytes("1230"), false, "IS"}, // length 4 never looks for a time
        {Bytes("12345"), false, "TM"},
        {Bytes("999999"), false, "IS"},
        {Bytes("126100"), false, "IS"},
        {Bytes("-12345"), false, "IS"},
        {Bytes("A^B"), false, "PN"},
        {Bytes("MONOCHROME2"), false, "CS"},
        {Bytes("ABCDEFGHIJKLMNOPQRST"), false, "LO"},
        {Bytes("ABCDEFGHIJKLMNOP"), false, "CS"},
        {Bytes("ABCDEFGHIJKLMNOPQ"), false, "LO"},
        {Bytes("10:20:30.5"), false, "TM"},
        {Bytes("1:20:30.5"), false, "SH"},
        {Bytes("2023.12.31"), false, "DT"},
        {Bytes("1.2.3"), false, "SH"},
        {Bytes("1.2.840.10008.5.1.4"), false, "UI"},
        {Bytes("1.2.3.4e5"), false, "DS"},
        {Bytes("1.2.3.4.-5"), false, "DS"},
        {Bytes("1.5"), false, "DS"},
        {Bytes("1.5\\2.5"), false, "DS"},
        {Bytes("1.5E+03"), false, "DS"},
        {Bytes("1\\2"), false, "CS"},
        {Bytes("12\\34"), false, "CS"},
        {Bytes("+12"), false, "IS"},
    };
    for (const Case& c : cases)
    {
        // Shows at most 24 characters, since some values are 10240 long; the minimum keeps the end
        // iterator inside shorter ones.
        std::string shown(c.value.begin(),
                          c.value.begin() + static_cast<long>(std::min<size_t>(c.value.size(), 24)));
        EXPECT_EQ(Guess(c.value, c.longLength), c.expected)
            << "value '" << shown << "' length " << c.value.size();
    }

    CDicomVR vr;
    unsigned char byte = 0;
    // 0xFFFFFFFF stands for an undefined length, as sequences use. Just one byte lies behind the
    // pointer, so SQ has to come from the length without reading on.
    vr.FindPossibleVR(&byte, 0xFFFFFFFF, true);
    EXPECT_STREQ(vr.GetVR(), "SQ");
    vr.FindPossibleVR(nullptr, 12, false);
    EXPECT_STREQ(vr.GetVR(), "CS");
}

// With no VR set, the length alone picks the width, and the value is read as signed: FE, FE FF and
// FE FF FF FF all give -2. A length of 3 and a null pointer give 0.
TEST(CDicomVR, GetIntegerValue)
{
    unsigned char bytes[4] = {0xFE, 0xFF, 0xFF, 0xFF};
    CDicomVR vr;
    EXPECT_EQ(vr.GetIntegerValue(bytes, 1), -2);
    EXPECT_EQ(vr.GetIntegerValue(bytes, 2), -2);
    EXPECT_EQ(vr.GetIntegerValue(bytes, 4), -2);
    EXPECT_EQ(vr.GetIntegerValue(bytes, 3), 0);
    EXPECT_EQ(vr.GetIntegerValue(nullptr, 2), 0);
    auto value = HostBytes<uint16_t>(0x1234);
    // The length given wins over the width of the VR: SL and UL normally take 4 bytes, yet 2 bytes
    // are read as a 16-bit number.
    for (const char* integer : {"SS", "US", "SL", "UL"})
    {
        vr.SetVR(integer);
        EXPECT_EQ(vr.GetIntegerValue(value.data(), 2), 0x1234) << integer;
    }
    // Other VRs give 0, IS among them, because its value is text and not a binary integer.
    for (const char* other : {"FL", "OB", "CS", "IS"})
    {
        vr.SetVR(other);
        EXPECT_EQ(vr.GetIntegerValue(value.data(), 2), 0) << other;
    }
}

TEST(CDicomVR, ValidVRTable)
{
    const std::vector<std::string> table = {
        "AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "PN", "SH", "SL", "SS", "ST",
        "SV", "TM", "UC", "UI", "UL", "UN", "UR", "US", "UT", "UV", "OB", "OD", "OF", "OL", "OV", "OW", "SQ"};
    // An assertion, not an expectation: the loop below indexes the local table up to VR_COUNT and
    // would run past it if the count grew.
    ASSERT_EQ(CDicomVR::VR_COUNT, 34);
    for (int i = 0; i < CDicomVR::VR_COUNT; ++i)
    {
        EXPECT_EQ(CDicomVR::g_szVRTable[i], table[static_cast<size_t>(i)]);
        EXPECT_TRUE(CDicomVR::IsValidVR(CStringA(table[static_cast<size_t>(i)].c_str())));
    }
    for (const char* invalid : {"", "XX", "ob", "O", "OBX", "NONE"})
        EXPECT_FALSE(CDicomVR::IsValidVR(CStringA(invalid))) << invalid;
    // Codes of later editions have the form of a VR without being one we know.
    for (const char* code : {"ZZ", "OB", "XX"})
        EXPECT_TRUE(CDicomVR::IsVRCode(CStringA(code))) << code;
    for (const char* code : {"zz", "Z1", "Z", "ZZZ", "", "\x01\x02"})
        EXPECT_FALSE(CDicomVR::IsVRCode(CStringA(code))) << code;
    // Every two-byte code, capitals or not, is known exactly when it is in the table, whether asked
    // as text or as a string.
    const std::set<std::string> known(table.begin(), table.end());
    // Starts at 1 because a zero byte would end the text early. Values above 127 become negative
    // where char is signed, so a lookup that used them directly as an index would be caught here.
    for (int a = 1; a < 256; ++a)
        for (int b = 1; b < 256; ++b)
        {
            const char code[3] = {char(a), char(b), 0};
            // ASSERT stops at the first wrong pair; there are 255 * 255 = 65025 of them, asked
            // twice each.
            ASSERT_EQ(CDicomVR::IsValidVR(code), known.count(code) == 1) << a << "," << b;
            ASSERT_EQ(CDicomVR::IsValidVR(CStringA(code)), known.count(code) == 1) << a << "," << b;
        }
    EXPECT_FALSE(CDicomVR::IsValidVR(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(CDicomVR::IsVRCode(static_cast<const char*>(nullptr)));
    CDicomVR vr;
    EXPECT_FALSE(vr.IsValidVR());
    vr.SetPossibleVR("CS");
    EXPECT_FALSE(vr.IsValidVR()); // the possible VR does not count
}

TEST(CDicomVR, ClassTests)
{
    using Member = bool (CDicomVR::*)() const;
    using Static = bool (*)(const CStringA&);
    // The member and the static test share one name, so the two pointer types are what select the
    // overload. trueFor is the complete list: a candidate that is not in it must give false.
    struct ClassTest
    {
        const char* name;
        Member member;
        Static test;
        std::set<std::string> trueFor;
    };
    // IsAlphaNumeric is tested by its exceptions. A code not listed here counts as text, including
    // UN, the empty VR and unknown codes such as "XX".
    const std::set<std::string> notAlpha = {"AT", "OF", "FL", "FD", "OD", "OL", "OV", "SL",
                                            "SS", "SV", "UL", "US", "UV", "OB", "OW", "SQ"};
    // The groups overlap without being nested in the obvious way. OF is a float number but OD is
    // in no number group, SV and UV are not integer numbers, and IsNumber also takes the text
    // forms IS and DS.
    const ClassTest tests[] = {
        {"IsBinary", &CDicomVR::IsBinary, &CDicomVR::IsBinary, {"OB", "OW"}},
        {"IsSequence", &CDicomVR::IsSequence, &CDicomVR::IsSequence, {"SQ"}},
        {"IsDecimalString", &CDicomVR::IsDecimalString, &CDicomVR::IsDecimalString, {"DS"}},
        {"IsDecimalNumber", &CDicomVR::IsDecimalNumber, &CDicomVR::IsDecimalNumber, {"FL", "OF", "FD"}},
        {"IsFloatNumber", &CDicomVR::IsFloatNumber, &CDicomVR::IsFloatNumber, {"FL", "OF"}},
        {"IsDoubleNumber", &CDicomVR::IsDoubleNumber, &CDicomVR::IsDoubleNumber, {"FD"}},
        {"IsShortString", &CDicomVR::IsShortString, &CDicomVR::IsShortString, {"SH"}},
        {"IsIntegerString", &CDicomVR::IsIntegerString, &CDicomVR::IsIntegerString, {"IS"}},
        {"IsLongString", &CDicomVR::IsLongString, &CDicomVR::IsLongString, {"LO"}},
        {"IsIntegerNumber", &CDicomVR::IsIntegerNumber, &CDicomVR::IsIntegerNumber, {"SS", "US", "SL", "UL"}},
        {"IsShortNumber", &CDicomVR::IsShortNumber, &CDicomVR::IsShortNumber, {"SS", "US"}},
        {"IsLongNumber", &CDicomVR::IsLongNumber, &CDicomVR::IsLongNumber, {"SL", "UL"}},
        {"IsSignedNumber", &CDicomVR::IsSignedNumber, &CDicomVR::IsSignedNumber, {"SS", "SL"}},
        {"IsNumber",
         &CDicomVR::IsNumber,
         &CDicomVR::IsNumber,
         {"SS", "US", "SL", "UL", "FL", "FD", "OF", "IS", "DS"}},
        {"IsAttributeTag", &CDicomVR::IsAttributeTag, &CDicomVR::IsAttributeTag, {"AT"}},
        {"IsDateTag", &CDicomVR::IsDateTag, &CDicomVR::IsDateTag, {"DA"}},
        {"IsTimeTag", &CDicomVR::IsTimeTag, &CDicomVR::IsTimeTag, {"TM"}},
        {"IsPersonNameTag", &CDicomVR::IsPersonNameTag, &CDicomVR::IsPersonNameTag, {"PN"}},
    };
    std::vector<std::string> candidates(std::begin(CDicomVR::g_szVRTable), std::end(CDicomVR::g_szVRTable));
    // An empty and an unknown code are added so that a class test can't pass by treating
    // everything outside its group as a match.
    candidates.insert(candidates.end(), {"", "XX"});
    for (const std::string& text : candidates)
    {
        CDicomVR vr;
        vr.SetVR(text.c_str());
        std::string lower = text;
        for (char& c : lower)
            c = static_cast<char>(tolower(c));
        for (const ClassTest& t : tests)
        {
            bool expected = t.trueFor.count(text) > 0;
            EXPECT_EQ((vr.*t.member)(), expected) << t.name << " " << text;
            EXPECT_EQ(t.test(CStringA(text.c_str())), expected) << t.name << " " << text;
            // These static forms ignore case, so "ob" is binary just like "OB".
            EXPECT_EQ(t.test(CStringA(lower.c_str())), expected) << t.name << " lower " << lower;
        }
        bool alpha = notAlpha.count(text) == 0;
        EXPECT_EQ(vr.IsAlphaNumeric(), alpha) << text;
        EXPECT_EQ(CDicomVR::IsAlphaNumeric(CStringA(text.c_str())), alpha) << text;
        // The static IsAlphaNumeric does not upper-case: lower-case binary VRs count as text.
        EXPECT_TRUE(CDicomVR::IsAlphaNumeric(CStringA(lower.c_str())) || lower == text) << lower;
    }

    // The member forms never look at the possible VR.
    CDicomVR guessed;
    // A possible VR of SQ must not make the element a sequence: the VR itself is still empty, and
    // so it counts as text.
    guessed.SetPossibleVR("SQ");
    EXPECT_FALSE(guessed.IsSequence());
    EXPECT_TRUE(guessed.IsAlphaNumeric());
}

TEST(CDicomVR, TextsOfAnyLengthAreKeptWhole)
{
    // Codes are two bytes, but a caller may set any text: longer ones live outside the object.
    for (const char* text : {"abc", "abcdefg", "abcdefgh", "US or SS or OW, whatever a caller typed"})
    {
        std::string upper(text);
        for (char& c : upper)
            c = char(toupper(c));
        CDicomVR vr;
        vr.SetVR(text);
        vr.SetPossibleVR(CStringA(text));
        EXPECT_EQ(std::string(vr.GetVR()), upper) << text;
        EXPECT_FALSE(vr.IsValidVR()) << text;
        EXPECT_TRUE(vr.IsAlphaNumeric()) << text;
        // Taken before vr changes. Each copy needs its own text, or the two SetVR calls below
        // would alter it or leave it pointing at freed memory.
        CDicomVR copy(vr), assigned;
        assigned = vr;
        vr.SetVR("SQ"); // a short text over a long one
        EXPECT_TRUE(vr.IsSequence()) << text;
        vr.SetVR("");
        EXPECT_EQ(std::string(vr.GetVR()), upper) << text; // the possible VR shows through
        EXPECT_EQ(std::string(copy.GetVR()), upper) << text;
        EXPECT_EQ(std::string(assigned.GetVR()), upper) << text;
        const CDicomVR& same = assigned;
        // An assignment that released the old text before copying would read what it had just
        // freed.
        assigned = same; // onto itself
        EXPECT_EQ(std::string(assigned.GetVR()), upper) << text;
        EXPECT_TRUE(copy.IsEqual(CStringA(text))) << text;
    }
}
