/*
 * Checks decoding and encoding of DICOM text against pydicom, against fixed byte strings and
 * against tables of code pages. A Python script run as a child process extracts text elements from
 * pydicom's charset files; they are parsed once into a shared corpus that two tests walk through.
 * Bytes travel between the processes as hex, so escapes, tabs and line ends inside values cannot
 * break the line format. The other tests use literals for escape sequences, person name groups and
 * delimiters. The last ones cover path endings and the conversion functions that return pointers
 * to static buffers.
 */
#include "DicomCharset.h"
#include "NSDicomString.h"
#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Takes two digits at a time; a single digit left at the end is ignored, and std::stoi throws on a
// pair that does not start with a hex digit.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The loop variable is unsigned on purpose: as a signed char, 0xE9 would be negative and b >> 4 a
// negative index. Here it gives digits 14 and 9, "e9".
std::string ToHex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes)
        hex += {digits[b >> 4], digits[b & 15]};
    return hex;
}

// Every text element of every charset file, with its raw bytes, the character set in force (an
// item's own (0008,0005) overrides its parent's) and the text pydicom decodes.
const char* const kExtractScript = R"PY(
import sys, os, glob, pydicom
from pydicom.multival import MultiValue
TEXT = {'SH', 'LO', 'ST', 'LT', 'UT', 'UC', 'PN'}
def charset(ds, inherited):
    raw = ds.get_item(0x00080005)
    if raw is None:
        return inherited
    v = raw.value
    if isinstance(v, bytes):
        return v
    return ('\\'.join(v) if isinstance(v, (list, MultiValue)) else v).encode()
def walk(ds, cs, name, out):
    cs = charset(ds, cs)
    for tag in list(ds.keys()):
        raw = ds.get_item(tag).value
        elem = ds[tag]
        if elem.VR == 'SQ':
            for item in elem.value:
                walk(item, cs, name, out)
        elif elem.VR in TEXT and isinstance(raw, bytes):
            v = elem.value
            text = '\\'.join(str(x) for x in v) if isinstance(v, MultiValue) else str(v or '')
            out.append('\t'.join([name, '%08X' % int(tag), elem.VR, cs.hex(),
                                  raw.rstrip(b' \0').hex(), text.encode('utf-8').hex()]))
out = []
for f in sorted(glob.glob(os.path.join(sys.argv[1], '*.dcm'))):
    walk(pydicom.dcmread(f), b'', os.path.basename(f), out)
print('\n'.join(out))
)PY";

// The members stand in the order of the script's tab-separated fields. The last three arrive as
// hex and are held as bytes; text is UTF-8.
struct CorpusElement
{
    std::string file, tag, vr, charset, raw, text;
};

// No elements and no error means that the files are not installed, which skips a test; a set error
// makes it fail.
struct Corpus
{
    std::vector<CorpusElement> elements;
    std::string error; // set when pydicom is there but the extraction failed
};

// The script's exit code separates a failed extraction from missing files, and its error output is
// kept for the test's message.
Corpus LoadCorpus()
{
    Corpus corpus;
    auto& elements = corpus.elements;
    const std::string folder = testsupport::PydicomCharsetFiles();
    if (folder.empty()) return corpus;
    auto result = testsupport::Run({testsupport::kPython, "-c", kExtractScript, folder});
    if (result.exitCode != 0)
    {
        corpus.error = result.err;
        return corpus;
    }
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            f.push_back(field);
        // std::getline yields no field after a final tab, so an element with an empty text gives
        // five fields. Filling up to six keeps f[5] valid.
        f.resize(6);
        elements.push_back({f[0], f[1], f[2], FromHex(f[3]), FromHex(f[4]), FromHex(f[5])});
    }
    return corpus;
}

// The static local is filled on the first call and then shared, so the Python process runs once
// for both corpus tests.
const Corpus& TheCorpus()
{
    static const Corpus corpus = LoadCorpus();
    return corpus;
}

// pydicom drops empty trailing component groups of a person name ("a=b=" reads as "a=b").
std::string DropEmptyTrailingGroups(const std::string& text)
{
    // Each value of a multi-valued name is trimmed on its own: "a=b=\c==" becomes "a=b\c".
    std::string out;
    std::istringstream values(text);
    bool first = true;
    for (std::string value; std::getline(values, value, '\\'); first = false)
    {
        // Only separators at the end go; an empty group in the middle, as in "a==c", stays because
        // its position carries meaning.
        while (!value.empty() && value.back() == '=')
            value.pop_back();
        out += (first ? "" : "\\") + value;
    }
    return out;
}

// The bytes go in as a C string and so end at the first NUL. The result is copied into a
// std::string before the temporary that holds it is gone. A null vr stands for a caller that does
// not know the VR.
std::string Decode(const std::string& raw, const std::string& charset, const char* vr = nullptr)
{
    return NSDicomString::getString_ofCodepage(raw.c_str(), charset.c_str(), vr).GetString();
}

std::string Encode(const std::string& text, const std::string& charset, const char* vr = nullptr)
{
    return NSDicomString::getCString_ofCodepage(text.c_str(), charset.c_str(), vr).GetString();
}
} // namespace

TEST(DicomCharset, DecodesEveryTextElementOfThePydicomCorpusAsPydicomDoes)
{
    // Comes before the test for an empty corpus, since a failed extraction also leaves it empty
    // and would pass as a skip.
    ASSERT_EQ(TheCorpus().error, "");
    const auto& corpus = TheCorpus().elements;
    if (corpus.empty()) GTEST_SKIP() << "pydicom's charset files are not installed";
    std::set<std::string> files;
    int nonAscii = 0;
    for (const auto& e : corpus)
    {
        SCOPED_TRACE(e.file + " " + e.tag + " " + e.vr + " [" + e.charset + "] raw " + ToHex(e.raw));
        files.insert(e.file);
        // Counts the elements with at least one byte above 0x7F in their UTF-8 text, the ones
        // where the character set makes a difference.
        nonAscii += std::any_of(e.text.begin(), e.text.end(), [](char c) { return c & 0x80; });
        std::string withVR = Decode(e.raw, e.charset, e.vr.c_str());
        std::string withoutVR = Decode(e.raw, e.charset);
        if (e.vr == "PN")
        {
            // pydicom's text has lost the empty groups at the end, so both results are trimmed the
            // same way; other VRs are compared untouched.
            withVR = DropEmptyTrailingGroups(withVR);
            withoutVR = DropEmptyTrailingGroups(withoutVR);
        }
        EXPECT_EQ(withVR, e.text);
        EXPECT_EQ(withoutVR, e.text);
    }
    // Lower limits on files and non-ASCII texts keep the test from passing on a corpus that has
    // shrunk to a few plain elements.
    EXPECT_GE(files.size(), 16u);
    EXPECT_GE(nonAscii, 20);
}

TEST(DicomCharset, EncodesCorpusNamesBackToTheirBytes)
{
    ASSERT_EQ(TheCorpus().error, "");
    const auto& corpus = TheCorpus().elements;
    if (corpus.empty()) GTEST_SKIP() << "pydicom's charset files are not installed";
    // DICOM's own examples of code extensions must come out byte for byte; every other element must
    // at least survive the round trip.
    const std::set<std::string> exact = {"chrH31.dcm", "chrH32.dcm", "chrI2.dcm", "chrJapMulti.dcm"};
    int exactCount = 0;
    for (const auto& e : corpus)
    {
        SCOPED_TRACE(e.file + " " + e.tag + " [" + e.charset + "]");
        std::string decoded = Decode(e.raw, e.charset, e.vr.c_str());
        // Encodes our own decoded text, so what is compared is the way there and back. The bytes
        // may differ from the file's where several escape sequences express the same text.
        std::string encoded = Encode(decoded, e.charset, e.vr.c_str());
        EXPECT_EQ(Decode(encoded, e.charset, e.vr.c_str()), decoded);
        // Only values with an ESC byte show how designations are placed; plain values in these
        // files would raise the count without testing that.
        if (exact.count(e.file) && e.raw.find('\x1b') != std::string::npos)
        {
            EXPECT_EQ(ToHex(encoded), ToHex(e.raw));
            ++exactCount;
        }
    }
    // Makes sure the strict comparison has really run on several elements.
    EXPECT_GE(exactCount, 5);
}

TEST(DicomCharset, SingleByteAndUnicodeSetsEncodeAsPydicomDoes)
{
    struct Case
    {
        const char* charset;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"ISO_IR 100", "Buc^Jérôme"},
        {"ISO_IR 101", "Dvořák"},
        {"ISO_IR 126", "Διονυσιος Ά"},
        {"ISO_IR 144", "Люксембург"},
        {"ISO_IR 127", "قباني^لنزار"},
        {"ISO_IR 138", "שרון^דבורה"},
        {"ISO_IR 148", "Çağrı Öğüt"},
        {"ISO_IR 166", "สวัสดี"},
        {"ISO_IR 192", "Wang^XiaoDong=王^小東"},
        {"GB18030", "Wang^XiaoDong=王^小东"},
    };
    // Each input line holds the character set and the text, both in hex. The names contain a
    // space, as in "ISO_IR 100", and would otherwise be torn apart by split().
    std::string script =
        "import sys, pydicom.charset as c\n"
        "for line in sys.stdin.read().splitlines():\n"
        "    cs, text = bytes.fromhex(line.split()[0]).decode(), bytes.fromhex(line.split()[1]).decode()\n"
        "    print(c.encode_string(text, c.convert_encodings([cs])).hex())\n";
    std::string input;
    for (const auto& c : cases)
        input += ToHex(c.charset) + " " + ToHex(c.text) + "\n";
    auto result = testsupport::Run({testsupport::kPython, "-c", script}, input);
    if (result.exitCode != 0) GTEST_SKIP() << "pydicom is not usable: " << result.err;
    // The script prints one line for each input line in the same order, so the second loop can
    // read the answers in step with the cases.
    std::istringstream expected(result.out);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.charset);
        std::string hex;
        std::getline(expected, hex);
        std::string encoded = Encode(c.text, c.charset);
        EXPECT_EQ(ToHex(encoded), hex);
        // Comparing with the source text as well checks our decoder on the same bytes.
        EXPECT_EQ(Decode(encoded, c.charset), c.text);
    }
}

// Three lookups over the same names, which need not agree: for "ISO_IR 6" the first gives 20127,
// the second 0 and the third "ASCII". A name that is not known gives 65001, 0 and "ASCII".
TEST(DicomCharset, TableLookups)
{
    struct Case
    {
        const char* charset;
        unsigned int windowsCodePage;
        unsigned short codePage;
        const char* encoding;
    };
    // With several values the first does not simply win: "ISO 2022 IR 6" followed by "ISO 2022 IR
    // 87" gives 50222, the page of the second, while "ISO 2022 IR 13" before the same second value
    // keeps 932.
    const Case cases[] = {
        {"", 65001, 0, "ASCII"},
        {"ISO_IR 6", 20127, 0, "ASCII"},
        {"ISO_IR 100", 28591, 28591, "ISO-8859-1"},
        {"ISO_IR 126", 28597, 28597, "ISO-8859-7"},
        {"ISO 2022 IR 126", 28597, 28597, "ISO-8859-7"},
        {"ISO_IR 148", 28599, 28599, "ISO-8859-9"}, // not Shift-JIS, though "ISO_IR 14" is inside it
        {"ISO_IR 138", 28598, 28598, "ISO-8859-8"},
        {"ISO_IR 144", 28595, 28595, "ISO-8859-5"},
        {"ISO 2022 IR 149", 949, 949, "EUC-KR"},
        {"ISO_IR 192", 65001, 65001, "UTF-8"},
        {"ISO_IR 196", 65001, 0, "ASCII"},
        {"ISO 2022 IR 196", 28598, 0, "ASCII"},
        {"GB18030", 54936, 54936, "GB18030"},
        {"ISO_IR 166", 874, 874, "ISO-8859-11"},
        {"ISO_IR 13", 932, 932, "SHIFT_JIS"},
        {"ISO 2022 IR 6\\ISO 2022 IR 87", 50222, 50222, "ISO-2022-JP"},
        {"\\ISO 2022 IR 149", 949, 949, "EUC-KR"},
        {"ISO 2022 IR 13\\ISO 2022 IR 87", 932, 932, "SHIFT_JIS"},
        {"SOMETHING ELSE", 65001, 0, "ASCII"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.charset);
        EXPECT_EQ(CStringCodePageToUINTCodePage(c.charset), c.windowsCodePage);
        EXPECT_EQ(NSDicomString::getCodePage(c.charset), c.codePage);
        EXPECT_STREQ(NSDicomString::getNSEncoding(c.charset), c.encoding);
    }
    EXPECT_EQ(NSDicomString::getCodePage(nullptr), 0);
}

TEST(DicomCharset, SimpleDecodingByCodePage)
{
    // ISO-IR 126 is ISO 8859-7: 0xB6 is Greek capital alpha with tonos, not the pilcrow of Windows-1253.
    EXPECT_EQ(std::string(NSDicomString::getStringSimple_ofCodepage("\xB6", 28597)), "Ά");
    EXPECT_EQ(Decode("\xB6\xE1", "ISO_IR 126"), "Άα");
    EXPECT_EQ(std::string(NSDicomString::getStringSimple_ofCodepage("J\xE9r\xF4me", 28591)), "Jérôme");
    // Code pages without an encoding, and undecodable bytes, give the empty text.
    EXPECT_EQ(std::string(NSDicomString::getStringSimple_ofCodepage("plain", 0)), "plain");
    // Page 0 lets plain ASCII through, as the line before shows, but one byte above 0x7F empties
    // the whole text, not just that character.
    EXPECT_EQ(std::string(NSDicomString::getStringSimple_ofCodepage("J\xE9r\xF4me", 0)), "");
    // 0xFF and 0xFE cannot occur in UTF-8 at all.
    EXPECT_EQ(std::string(NSDicomString::getStringSimple_ofCodepage("\xFF\xFE", 65001)), "");
    EXPECT_EQ(std::string(NSDicomString::getStringSimple_ofCodepage(nullptr, 65001)), "");
    EXPECT_EQ(Decode("J\xE9r\xF4me", ""), "");
}

TEST(DicomCharset, PersonNameComponentGroups)
{
    // The raw bytes are split into groups at "=", and each group starts again from the first
    // value's character set. That is why the Japanese and Korean names repeat their escape
    // sequences in every group.
    struct Case
    {
        const char* name;
        std::string charset;
        std::string raw;
        std::string text;
    };
    const std::vector<Case> cases = {
        // Half-width katakana from ISO 2022 IR 13, kanji and hiragana from IR 87: two "=" survive.
        {"Japanese", "ISO 2022 IR 13\\ISO 2022 IR 87",
         "\xD4\xCF\xC0\xDE^\xC0\xDB\xB3=\x1b$B;3ED\x1b(J^\x1b$BB@O:\x1b(J=\x1b$B$d$^$@\x1b(J^\x1b$B$?$m$&"
         "\x1b(J",
         "ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう"},
        // Korean with an empty first value: each group designates KS X 1001 again after the reset.
        {"Korean", "\\ISO 2022 IR 149",
         "Hong^Gildong=\x1b$)C\xFB\xF3^\x1b$)C\xD1\xCE\xD4\xD7=\x1b$)C\xC8\xAB^\x1b$)C\xB1\xE6\xB5\xBF",
         "Hong^Gildong=洪^吉洞=홍^길동"},
        // Korean writers that leave out the designation still decode with the declared G1 set.
        {"Korean without escapes", "\\ISO 2022 IR 149", "Hong=\xC8\xAB", "Hong=홍"},
        {"single-valued", "ISO_IR 100", "Buc^J\xE9r\xF4me=B\xFC=\xC4", "Buc^Jérôme=Bü=Ä"},
        {"one group separator", "ISO_IR 100", "J\xE9r\xF4me=", "Jérôme="},
        // An unknown escape spoils its own group only.
        {"bad group", "\\ISO 2022 IR 87", "Yamada=\x1b$Zxx=\x1b$B$d\x1b(B", "Yamada==や"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.raw, c.charset, "PN"), c.text);
        // Leaving out the VR gives the same text. In the "bad group" case this means that an
        // unknown escape still costs only its own group, unlike with the VR LO in the next test.
        EXPECT_EQ(Decode(c.raw, c.charset), c.text);
    }
}

TEST(DicomCharset, CodeExtensionsSwitchAtEscapesAndReturnAtDelimiters)
{
    const std::string jp = "\\ISO 2022 IR 87";
    // In a double-byte G0 state 0x5C is half a kanji, never a value separator.
    EXPECT_EQ(Decode("\x1b$B0\\\x1b(B", jp, "LO"), "移");
    // The first 0x5C is the second half of the pair 0x30 0x5C. After ESC ( B the next one is a
    // real separator, and the A behind it is ASCII.
    EXPECT_EQ(Decode("\x1b$B0\\\x1b(B\\A", jp, "LO"), "移\\A");
    // A line end returns to the first value's set, so the bytes after it are ASCII again.
    EXPECT_EQ(Decode("\x1b$B$d\r\n$d", jp, "LT"), "や\r\n$d");
    // "\" separates values only where the VR allows several; LT text keeps the designation across it.
    const std::string ko = "\\ISO 2022 IR 149\\ISO 2022 IR 100";
    // ESC $ ) C puts KS X 1001 into G1. LT holds a single value, so the second pair 0xC8 0xAB
    // still decodes after the backslash without a new escape.
    EXPECT_EQ(Decode("\x1b$)C\xC8\xAB\\\xC8\xAB", ko, "LT"), "홍\\홍");
    EXPECT_EQ(Decode("\x1b-A\xE9\\\xE9", ko, "LT"), "é\\é");
    EXPECT_EQ(Decode("\x1b-A\xE9\\\xE9", ko, "LO"), ""); // no G1 after the reset: KS X 1001 cannot take 0xE9
    // Greek designated in G1 is ISO 8859-7 here too.
    EXPECT_EQ(Decode("\x1b-F\xB6", "\\ISO 2022 IR 126"), "Ά");
    // JIS X 0212 and GB 2312 designations.
    EXPECT_EQ(Decode("\x1b$(D\x30\x21\x1b(B", "\\ISO 2022 IR 159"), "丂");
    // ESC $ ) A designates GB 2312 in G1, so its bytes have the high bit set, unlike the JIS X
    // 0212 pair above, which sits in G0.
    EXPECT_EQ(Decode("\x1b$)A\xCD\xF5", "\\ISO 2022 IR 58"), "王");
    // Other text is all or nothing: an unknown escape or a cut double-byte character gives nothing.
    EXPECT_EQ(Decode("abc\x1b$Zdef", jp, "LO"), "");
    // The text ends after 0x24, the first half of a pair.
    EXPECT_EQ(Decode("\x1b$B$", jp, "LO"), "");
    // A byte above 0x7F needs a set in G1, and IR 87 is designated in G0.
    EXPECT_EQ(Decode("\xC8", "\\ISO 2022 IR 87", "LO"), "");

    // Encoding designates per character and returns to ASCII before every delimiter and at the end.
    EXPECT_EQ(Encode("やまだ^たろう", jp, "PN"), "\x1b$B$d$^$@\x1b(B^\x1b$B$?$m$&\x1b(B");
    EXPECT_EQ(Encode("やまだ\\たろう", jp, "LO"), "\x1b$B$d$^$@\x1b(B\\\x1b$B$?$m$&\x1b(B");
    // KS X 1001 stays in G1 and leaves ASCII in G0, so no escape is needed before the backslash or
    // at the end. In LT the one designation serves both characters.
    EXPECT_EQ(Encode("홍\\홍", ko, "LT"), "\x1b$)C\xC8\xAB\\\xC8\xAB");
    // In LO the backslash resets the sets, so the designation has to be written again for the
    // second value.
    EXPECT_EQ(Encode("홍\\홍", ko, "LO"), "\x1b$)C\xC8\xAB\\\x1b$)C\xC8\xAB");
    // The first set, Latin-1, has no ř, so ESC - B switches to Latin-2 and gives 0xF8. The á is
    // 0xE1 there too and needs no switch back; ESC - A at the end returns to the first set.
    EXPECT_EQ(Encode("Dvořák", "ISO 2022 IR 100\\ISO 2022 IR 101"), "Dvo\x1b-B\xF8\xE1k\x1b-A");
    // Characters outside every declared set, bad UTF-8 and raw ESC cannot be encoded.
    EXPECT_EQ(Encode("한", jp), "");
    // A lone lead byte, with its second byte missing.
    EXPECT_EQ(Encode("\xC3", jp), "");
    // The literal is split because a hex escape takes every hex digit that follows: "\x1bb" would
    // be read as one number instead of ESC and the letter b.
    EXPECT_EQ(Encode("a\x1b"
                     "b",
                     jp),
              "");
    EXPECT_EQ(Encode("Ω", "ISO_IR 100"), "");
    EXPECT_EQ(Encode("é", ""), "");
}

TEST(DicomCharset, AddPathSymbol)
{
    // The result ends in exactly one slash in all four cases; a path that already has one comes
    // back unchanged.
    EXPECT_EQ(NSDicomString::addPathSymbol(""), "/");
    EXPECT_EQ(NSDicomString::addPathSymbol("/"), "/");
    EXPECT_EQ(NSDicomString::addPathSymbol("/data/study"), "/data/study/");
    EXPECT_EQ(NSDicomString::addPathSymbol("/data/study/"), "/data/study/");
}

TEST(DicomCharset, CoreConversionsPassBytesThrough)
{
    // 0xE9 followed by "r" is not valid UTF-8, so these bytes can only come out the same if
    // nothing is converted, whatever the function names say.
    const CStringA latin("J\xE9r\xF4me");
    EXPECT_STREQ(CStringToUTF8(latin).Get(), "J\xE9r\xF4me");
    EXPECT_STREQ(CStringToANSI(latin).Get(), "J\xE9r\xF4me");
    // An empty string gives a null pointer here, not a pointer to an empty text, so callers must
    // check before they use it as a C string.
    EXPECT_EQ(CStringToUTF8(CStringA()).Get(), nullptr);
    char bytes[] = "\x1b$B$d\x1b(B";
    // Naming a character set does not start any decoding: the escape sequences are still in the
    // result.
    EXPECT_EQ(CharToCString(bytes, "\\ISO 2022 IR 87"), bytes);
    EXPECT_EQ(CharToCStringSimple(bytes, "ISO_IR 192"), bytes);
    EXPECT_EQ(CharToCStringSimple(nullptr, "ISO_IR 192"), "");
    EXPECT_STREQ(WstrToANSI("abc"), "abc");
    EXPECT_STREQ(WstrToANSI(nullptr), "");
    // The two functions keep separate buffers.
    const char* a = WstrToANSI("first");
    // The second call has to come before the first result is read; with one common buffer, a would
    // now show "second".
    const char* m = WstrToMstr("second");
    EXPECT_STREQ(a, "first");
    EXPECT_STREQ(m, "second");
}

TEST(DicomCharset, StaticBuffersAreBoundedAndPerThread)
{
    // Text longer than the buffer is cut to 4095 characters without an error, so a caller cannot
    // tell from the result that something is lost.
    const std::string longText(10000, 'x');
    EXPECT_EQ(std::string(WstrToANSI(longText.c_str())), std::string(4095, 'x'));
    EXPECT_EQ(std::string(WstrToMstr(longText.c_str())), std::string(4095, 'x'));

    std::vector<std::thread> threads;
    // One counter for each thread: every thread writes only its own element, so no lock is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [t, &failures]
            {
                // Letter and length both depend on t, so another thread's text is recognised even
                // if only part of it shows up. The longest, for t = 7, has 8 + 100 + 2100 = 2208
                // characters and stays below the cut at 4095.
                const std::string mine = "thread-" + std::to_string(t) + std::string(100 + t * 300, 'a' + t);
                for (int i = 0; i < 2000; ++i)
                {
                    const char* a = WstrToANSI(mine.c_str());
                    const char* m = WstrToMstr(mine.c_str());
                    // Gives other threads a chance to run between filling the buffers and
                    // comparing them, which is when a shared buffer would be overwritten.
                    std::this_thread::yield();
                    // Compares contents, not pointers, and adds one for each round in which either
                    // buffer is wrong.
                    failures[t] += mine != a || mine != m;
                }
            });
    // The counters may be read only after all threads have ended; the threads also hold a
    // reference to the vector until then.
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}
