// The text value panels' typing filters, OK checks, help texts and person names, with the encoded
// names compared with pydicom's encoding of the same name.
#include "TagValueText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace TagValueText;

namespace
{
// The UTF-8 bytes in hexadecimal, so that the name reaches Python whatever the locale.
std::string Hex(const std::string& text)
{
    // Each byte becomes two digits, high half first: ü is C3 BC in UTF-8 and gives "c3bc".
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The byte must be unsigned, as a negative char would index outside the digits. The inner +=
    // returns the string, so both digits are appended in order.
    for (unsigned char c : text) (hex += digits[c >> 4]) += digits[c & 15];
    return hex;
}
} // namespace

TEST(TagValueTextTest, TypingKeepsOnlyThePanelsCharacters)
{
    // Characters outside the panel's set are dropped one by one and never converted: "018m" loses
    // its m instead of gaining an M, and "ORiGINAL" becomes "ORGINAL". The backslash between
    // values survives in DS and CS but not in LO or IS, and a colon survives in TM but not in DT.
    struct Case
    {
        const char* vr;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"AS", "1a8M", "18M"},
        {"AS", "018m", "018"},
        {"DS", "12 34", "1234"},
        {"DS", "1.5e-3\\2", "1.5e-3\\2"},
        {"DS", "1W", "1"},
        {"TM", "07-09", "0709"},
        {"TM", "07:09:07.5", "07:09:07.5"},
        {"CS", "abc", ""},
        {"CS", "MR\\CT", "MR\\CT"},
        {"CS", "ORiGINAL", "ORGINAL"},
        {"LO", "A\\B", "AB"},
        {"LO", "\\\\\\", ""},
        {"LO", "Müller x", "Müller x"},
        {"DT", "20230105120000.5+0100", "20230105120000.5+0100"},
        {"DT", "2023 01:05", "20230105"},
        {"UI", "1.2.840.10008", "1.2.840.10008"},
        {"UI", "1.2a.3", "1.2.3"},
        {"IS", "+12", "+12"},
        {"IS", "-7", "-7"},
        {"IS", "1 2", "12"},
        {"IS", "1\\2", "12"},
        {"DA", "2023-01-05", "20230105"},
        {"DA", "2023é", "2023"},
        {"AE", "any thing\\", "any thing\\"}, // no filter
        {"LT", "a\\b\nc", "a\\b\nc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Filter(c.vr, c.typed), c.kept) << c.vr << " \"" << c.typed << '"';
    // Tells a panel with a filter from one that takes any text, for which Filter() returns its
    // input unchanged, as in the AE and LT rows.
    EXPECT_TRUE(HasFilter("LO"));
    EXPECT_FALSE(HasFilter("SH"));
}

TEST(TagValueTextTest, OkChecks)
{
    // Kept apart from the help text because AS fails in two ways: a wrong length gives this
    // message, while four characters of the wrong form, such as "018m", give the help.
    const std::string ageLength = "The length must be 4 bytes.\n (You can use '0' in the start of the age)";
    const std::string spaces =
        "The value made of spaces, meaning\n \"no application name specified\",\n shall not be used.";
    // An empty text passes for AS and DA but is refused for AE just as spaces are. Dates are
    // checked for their form alone, so "20231399" passes with its month 13, and the dotted form
    // needs both dots in place. The SL limit is tried one step beyond its maximum, and DS and TM
    // accept whatever the typing filter let through.
    struct Case
    {
        const char* vr;
        const char* text;
        // A std::string rather than a pointer, since some rows hold the text returned by Help().
        std::string message; // empty: accepted
    } cases[] = {
        {"AS", "018M", ""},
        {"AS", "", ""},
        {"AS", "18M", ageLength},
        {"AS", "00018M", ageLength},
        {"AS", "018m", Help("AS")},
        {"AS", "0X8M", Help("AS")},
        {"AE", "    ", spaces},
        {"AE", "", spaces},
        {"AE", "  STORE  ", ""},
        {"DA", "20230105", ""},
        {"DA", "2023.01.05", ""},
        {"DA", "", ""},
        {"DA", "20231399", ""},
        {"DA", "202301", Help("DA")},
        {"DA", "2023.1.05", Help("DA")},
        {"DA", "2023x105", Help("DA")},
        {"SL", "-2147483648", ""},
        {"SL", "2147483648", "The value must be a whole number from -2147483648 to 2147483647."},
        {"SL", "abc", "The value must be a whole number from -2147483648 to 2147483647."},
        {"FL", "1e-7", ""},
        {"FL", "1e39", "The value must be a number from -3.40282347e+38 to 3.40282347e+38."},
        {"DS", "anything", ""},
        {"TM", "99", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.vr, c.text), c.message) << c.vr << " \"" << c.text << '"';
}

TEST(TagValueTextTest, HelpTextsHaveHeadingAndLengthLines)
{
    struct Case
    {
        const char* vr;
        const char* heading;
        const char* length;
    } cases[] = {
        {"AE", "AE Application Entity", "Length: 16 bytes maximum"},
        {"AS", "AS Age String", "Length: 4 bytes fixed"},
        {"SH", "SH Short String", "Length: 16 chars maximum"},
        {"PN", "PN Person Name", "Length: 64 chars maximum per component group"},
        {"DA", "DA Date", "Length: 8 bytes fixed"},
        {"DT", "DT Date Time", "Length: 26 bytes maximum"},
        {"UI", "UI Unique Identifier (UID)", "Length: 64 bytes maximum"},
        {"IS", "IS Integer String", "Length: 12 bytes maximum"},
        {"LT", "LT Long Text", "Length: 10240 chars maximum"},
        {"UR", "UR Universal Resource Identifier or\r\nUniversal Resource Locator", "Length: 2^32-2 chars maximum"},
    };
    for (const Case& c : cases)
    {
        const std::string help = Help(c.vr);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the blank line after the heading is part of it.
        EXPECT_EQ(help.rfind(std::string(c.heading) + "\r\n\r\n", 0), 0u) << c.vr;
        // The length line has to come last, after a blank line and with exactly one line end
        // behind it.
        EXPECT_TRUE(help.ends_with(std::string("\r\n\r\n") + c.length + "\r\n")) << c.vr;
    }
    EXPECT_EQ(Help("FL").find("FL"), 0u);
    // A value representation without a help text gives an empty string.
    EXPECT_TRUE(Help("OB").empty());
}

TEST(TagValueTextTest, PersonNameSplitAndJoin)
{
    // The result has five parts whatever the input: absent ones are empty, and the empty third
    // component here keeps "Dr" in fourth place.
    EXPECT_EQ(SplitPersonName("Doe^Jane^^Dr"), (NameParts{"Doe", "Jane", "", "Dr", ""}));
    // Components after the fifth are dropped, so splitting and joining a longer name loses its
    // tail, as the "A^B^C^D^E^F" check below shows.
    EXPECT_EQ(SplitPersonName("A^B^C^D^E^F^G"), (NameParts{"A", "B", "C", "D", "E"}));
    // The backslash does not separate names here; it stays inside the component.
    EXPECT_EQ(SplitPersonName("A\\B"), (NameParts{"A\\B", "", "", "", ""}));
    // Carets after the last filled part are left out, while those before it stay, because they
    // tell which component a part is: "^B" and "A^^^^Jr".
    EXPECT_EQ(JoinPersonName({"A", "B", "", "", ""}), "A^B");
    EXPECT_EQ(JoinPersonName({"", "B", "", "", ""}), "^B");
    EXPECT_EQ(JoinPersonName({"", "", "", "", ""}), "");
    EXPECT_EQ(JoinPersonName({"A", "", "", "", "Jr"}), "A^^^^Jr");
    EXPECT_EQ(JoinPersonName(SplitPersonName("A^B^C^D^E^F")), "A^B^C^D^E");
    EXPECT_TRUE(UsesNameFields("Doe^Jane"));
    EXPECT_FALSE(UsesNameFields(""));
    // This name has a second group after the equals sign, with carets in both groups; splitting it
    // at the carets into five fields would mix the groups.
    EXPECT_FALSE(UsesNameFields("Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B"));
}

TEST(TagValueTextTest, MultiLineTextsKeepCrLfInTheValue)
{
    // The editor works with plain line feeds while the value holds CR LF, so a text is converted
    // on the way in and again on the way out.
    EXPECT_EQ(ToEditor("LT", "a\r\nb"), "a\nb");
    // The input mixes both line ends: the bare line feed gains a CR and the existing pair is not
    // doubled.
    EXPECT_EQ(FromEditor("LT", "a\nb\r\nc"), "a\r\nb\r\nc");
    // LO is not a multi-line type and passes through unchanged.
    EXPECT_EQ(FromEditor("LO", "a\nb"), "a\nb");
}

TEST(TagValueTextTest, NamesEncodeAsPydicomDoesAndUnwritableNamesAreRefused)
{
    struct Case
    {
        const char* charset;
        const char* name;
    } cases[] = {
        {"ISO_IR 100", "Müller^Jürgen^^Dr"},
        {"ISO_IR 192", "Müller^Jürgen"},
        {"ISO_IR 192", "Иванов^Пётр"},
        {"", "Doe^Jane"},
    };
    for (const Case& c : cases)
    {
        const auto ours = Encode(c.name, c.charset, "PN");
        // Has to stop the test, because the result is dereferenced further down.
        ASSERT_TRUE(ours) << c.charset << ' ' << c.name;
        // After -c the arguments start at sys.argv[1]: the name in hexadecimal, then the character
        // set. An empty set is replaced by ISO_IR 6, the default repertoire, and the bytes go out
        // through the binary buffer so that no text encoding or newline alters them.
        const auto theirs = testsupport::Run({testsupport::kPython, "-c",
                                 "import sys\n"
                                 "from pydicom.valuerep import PersonName\n"
                                 "from pydicom.charset import convert_encodings\n"
                                 "cs = [sys.argv[2]] if sys.argv[2] else ['ISO_IR 6']\n"
                                 "name = bytes.fromhex(sys.argv[1]).decode('utf-8')\n"
                                 "sys.stdout.buffer.write(PersonName(name).encode(convert_encodings(cs)))\n",
                                 Hex(c.name), c.charset});
        ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
        EXPECT_EQ(*ours, theirs.out) << c.charset << ' ' << c.name;
    }
    // ISO_IR 100 is Latin-1, which has no Cyrillic letters, and the default set below has no ü.
    // Such a name yields no result at all rather than one with replaced characters.
    EXPECT_FALSE(Encode("Иванов^Пётр", "ISO_IR 100", "PN"));
    EXPECT_FALSE(Encode("Müller", "", "PN"));
    // An empty name can be written: the result is present and empty, unlike the refusals above.
    EXPECT_EQ(Encode("", "ISO_IR 100", "PN"), std::string());
    EXPECT_NE(EncodeRefusal("ISO_IR 100").find("ISO_IR 100"), std::string::npos);
}
