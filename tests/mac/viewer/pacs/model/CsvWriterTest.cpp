// The CSV writer against Python's csv module: every field of a line comes back as written, formula
// texts with their apostrophe, numbers unchanged.
#include "CsvWriter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(CsvWriter, PythonReadsEveryFieldBack)
{
    // A leading sign alone does not decide the apostrophe: "-12" and "+3.5e2" are numbers and stay
    // as they are, while "-x" becomes "'-x".
    const std::vector<std::string> fields = {"Doe, John", "=1+1", "say \"hi\"", "two\nlines", "-12", "+3.5e2",
                                             "@SUM(A1)", "-x", "M\xC3\xBCller", "", "plain", "cr\rhere"};
    testsupport::TempDir dir;
    const std::string path = dir.File("out.csv");
    {
        // Binary mode keeps the line breaks inside fields as written. On the reading side
        // utf-8-sig removes the byte order mark, which would otherwise stick to the first field,
        // and newline='' stops Python from translating the "\r".
        std::ofstream out(path, std::ios::binary);
        out << CsvWriter::kByteOrderMark << CsvWriter::Line(fields) << CsvWriter::Line({"1", "2"});
    }
    const auto read = testsupport::Run(
        {testsupport::kPython, "-c",
         "import csv,sys,json\nrows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
         "print(json.dumps(rows))",
         path});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "[[\"Doe, John\", \"'=1+1\", \"say \\\"hi\\\"\", \"two\\nlines\", \"-12\", \"+3.5e2\", "
                        "\"'@SUM(A1)\", \"'-x\", \"M\\u00fcller\", \"\", \"plain\", \"cr\\rhere\"], [\"1\", \"2\"]]\n");
}

TEST(CsvWriter, NumbersAndFields)
{
    for (const char* number : {"0", "-1", "+2", "3.", ".5", "-0.25", "1e3", "1E-3"})
        EXPECT_TRUE(CsvWriter::IsNumber(number)) << number;
    // The whole text must be a decimal number: a trailing space, a hex prefix or an exponent
    // without digits disqualifies it.
    for (const char* text : {"", "-", "+", ".", "e3", "1e", "1.2.3", "--1", "1 ", "0x10", "=1"})
        EXPECT_FALSE(CsvWriter::IsNumber(text)) << text;
    // The apostrophe goes inside the enclosing quotes, and each inner quote is doubled.
    EXPECT_EQ(CsvWriter::Field("=HYPERLINK(\"x\")"), "\"'=HYPERLINK(\"\"x\"\")\"");
    EXPECT_EQ(CsvWriter::Field("-5"), "-5");
    EXPECT_EQ(CsvWriter::Line({"a", "b"}, "\r\n"), "a,b\r\n");
}
