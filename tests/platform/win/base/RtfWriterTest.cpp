/*
 * Writes four formatted runs as RTF and checks the markup and the plain text directly, then has
 * unrtf read the result back as an independent reader. The last part is skipped where unrtf is not
 * installed.
 */
#include "RtfWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(RtfWriter, FormatsAndEscapesReadBackByUnrtf)
{
    const RichTextRuns runs = {
        {u"Title {one}\n", {true, 280, RGB(96, 0, 192)}, {true, 25}},
        {u"Path: C:\\dir\\file\n", {false, 180, 0}, {false, 25}},
        {u"\tMüller – 5 µm\n", {true, 180, RGB(0, 0, 255)}, {false, 20}},
        {u"last", {false, 200, 0}, {false, 20}},
    };
    const std::string rtf = RtfWriter::Write(runs);
    // Plain 7-bit text; formats as written.
    for (unsigned char c : rtf)
        EXPECT_LT(c, 0x80);
    // Heights are in twips and RTF counts half points, so 280 becomes fs28; line spacing 25
    // becomes 25 * 12 = 300, where 240 is single. Characters beyond 7 bits become a decimal code
    // with a question mark as fallback.
    for (const char* part :
         {"\\qc\\sl300\\slmult1", "\\ql\\sl240\\slmult1", "\\fs28\\cf1\\b Title \\{one\\}",
          "C:\\\\dir\\\\file", "\\red96\\green0\\blue192;", "\\tab M\\u252?ller \\u8211? 5 \\u181?m"})
        EXPECT_NE(rtf.find(part), std::string::npos) << part;
    // Each line feed in a run comes out as a carriage return and line feed.
    EXPECT_EQ(RtfWriter::PlainText(runs),
              CString(u"Title {one}\r\nPath: C:\\dir\\file\r\n\tMüller – 5 µm\r\nlast"));

    // Skipping only here keeps the checks above in force without the tool.
    if (!testsupport::HaveProgram("unrtf")) GTEST_SKIP() << "unrtf is not installed";
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("t.rtf"), rtf));
    const testsupport::CommandResult r = testsupport::Run({"unrtf", "--text", dir.File("t.rtf")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(r.out);
    std::string text;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("###", 0) != 0 && line != "        ") text += line + "\n";
    EXPECT_NE(text.find("Title {one}\nPath: C:\\dir\\file\n"), std::string::npos) << text;
    // unrtf's text output shows Unicode escapes by their fallback only, so the rest is checked above.
    EXPECT_NE(text.find("ller ? 5 ?m\nlast"), std::string::npos) << text;
}
