// The comparison report of two headers, read back by Python's html.parser: one row per merged element
// coloured by its kind, values as references that decode to each file's own text, escaped headings, and
// failed writes reported.
#include "CDicomFile.h"
#include "ComparisonReport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testsupport;

namespace
{
// Two files: the second has an element added, one removed and one changed, and the same UTF-8 name.
const char* kFixtures = R"PY(
import sys, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
def make(path, extra):
    d = Dataset()
    d.file_meta = FileMetaDataset()
    d.file_meta.TransferSyntaxUID = '1.2.840.10008.1.2.1'
    d.file_meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
    d.file_meta.MediaStorageSOPInstanceUID = '1.2.3.4.5.6'
    d.SpecificCharacterSet = 'ISO_IR 192'
    d.SOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
    d.SOPInstanceUID = '1.2.3.4.5.6'
    d.StudyDate = '20240131'
    d.PatientName = 'Müller^Zoë'
    d.PatientID = '<script>&'
    for k, v in extra.items():
        setattr(d, k, v)
    d.is_little_endian, d.is_implicit_VR = True, False
    d.save_as(path, write_like_original=False)
make(sys.argv[1] + '/a.dcm', {'InstitutionName': 'Old', 'ImageComments': 'x' * 600})
make(sys.argv[1] + '/b.dcm', {'InstitutionName': 'New', 'Manufacturer': 'Maker'})
)PY";

// Per table row after the title row: the tag cell, then the data cells' bgcolor ('' for none) and the
// text the references give; also the headings.
const char* kParse = R"PY(
import sys, html, json
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.colour, self.h3 = [], None, None, []
        self.inh3 = False
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        if tag == 'td': self.cell, self.colour = '', dict(attrs).get('bgcolor', '')
        if tag == 'h3': self.inh3 = True; self.h3.append('')
    def handle_endtag(self, tag):
        if tag == 'td' and self.rows: self.rows[-1].append([self.colour, self.cell.replace('\xa0', '')]); self.cell = None
        if tag == 'h3': self.inh3 = False
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
        if self.inh3: self.h3[-1] += data
p = P()
p.feed(open(sys.argv[1], encoding='ascii', errors='strict').read() if sys.argv[2] == 'ascii' else open(sys.argv[1], encoding='utf-8').read())
print(json.dumps({'h3': p.h3, 'rows': p.rows[1:]}, ensure_ascii=False))
)PY";

std::unique_ptr<CDicomFile> Read(const std::string& path)
{
    auto file = std::make_unique<CDicomFile>();
    EXPECT_TRUE(file->ReadFile(CStringA(path.c_str()), false)) << path;
    return file;
}

std::string Parse(const std::string& path)
{
    const CommandResult r = testsupport::Run({kPython, "-c", kParse, path, "utf-8"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}
} // namespace

TEST(ComparisonReport, RowsColouredByKindWithEachSideDecodedAlikeAndEscapedText)
{
    TempDir dir;
    const CommandResult made = testsupport::Run({kPython, "-c", kFixtures, dir.Path()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    auto a = Read(dir.File("a.dcm")), b = Read(dir.File("b.dcm"));
    const std::string out = dir.File("report.html");
    ASSERT_TRUE(WriteComparisonReport(out, a.get(), b.get(), ComparisonReportForm::Comparison,
                                      {"/data/<left>.dcm", "/data/right & more.dcm", ""}));
    // Markup of the files and paths stays text, and the page outside the headings is ASCII.
    const std::string page = ReadWholeFile(out);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<left>"), std::string::npos);
    for (unsigned char c : page)
        ASSERT_LT(c, 0x80u);

    const std::string parsed = Parse(out);
    // Headings, then the elements in tag order with the colours of their kind: equal (no colour),
    // differing, first only, second only; the UTF-8 name reads the same on both sides; a 600-character
    // value is cut to 512.
    const std::string expected =
        R"({"h3": ["File comparison", "Left File: /data/<left>.dcm", "Right File: /data/right & more.dcm"], )"
        R"("rows": [)"
        R"([["", "0002,0000"], ["", "Group Length"], ["", "UL"], )";
    EXPECT_EQ(parsed.rfind(expected, 0), 0u) << parsed;
    const auto has = [&](const std::string& row) { EXPECT_NE(parsed.find(row), std::string::npos) << row << "\n" << parsed; };
    has(R"([["", "0010,0010"], ["", "Patient's Name"], ["", "PN"], ["", "12"], ["", "Müller^Zoë"], ["", "12"], ["", "Müller^Zoë"]])");
    has(R"([["", "0010,0020"], ["", "Patient ID"], ["", "LO"], ["", "10"], ["", "<script>& "], ["", "10"], ["", "<script>& "]])");
    has(R"([["", "0008,0080"], ["", "Institution Name"], ["", "LO"], ["#ffdddd", "4"], ["#ffdddd", "Old "], ["#ffdddd", "4"], ["#ffdddd", "New "]])");
    has(R"([["", "0008,0070"], ["", "Manufacturer"], ["", "LO"], ["", ""], ["", ""], ["#bbeeff", "6"], ["#bbeeff", "Maker "]])");
    has(R"(["#ddffdd", "600"], ["#ddffdd", ")" + std::string(512, 'x') + R"("], ["", ""], ["", ""]])");
}

TEST(ComparisonReport, IdenticalFilesReviewFormAndFailures)
{
    TempDir dir;
    const CommandResult made = testsupport::Run({kPython, "-c", kFixtures, dir.Path()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    auto a = Read(dir.File("a.dcm")), same = Read(dir.File("a.dcm"));
    const std::string page =
        ComparisonReportHTML(a.get(), same.get(), ComparisonReportForm::Review, {"", "", "IMG001.dcm"});
    // Identical files: every data cell opens plainly; the review form has one heading and no head end.
    for (const char* colour : {"#ffdddd", "#ddffdd", "#bbeeff"})
        EXPECT_EQ(page.find(colour), std::string::npos) << colour;
    EXPECT_NE(page.find("\n<td>&#49"), std::string::npos);
    EXPECT_NE(page.find("Changes of file: IMG001.dcm</font></H3>"), std::string::npos);
    EXPECT_EQ(page.find("</head>"), std::string::npos);
    EXPECT_EQ(page.find("Left File"), std::string::npos);

    // Nothing to write without both files; a full device and a folder fail, the old file stays.
    EXPECT_TRUE(ComparisonReportHTML(a.get(), nullptr, ComparisonReportForm::Comparison, {}).empty());
    const std::string kept = dir.File("kept.html");
    ASSERT_TRUE(WriteWholeFile(kept, "old"));
    EXPECT_FALSE(WriteComparisonReport(kept, nullptr, a.get(), ComparisonReportForm::Comparison, {}));
    EXPECT_EQ(ReadWholeFile(kept), "old");
    EXPECT_FALSE(WriteComparisonReport("/dev/full", a.get(), same.get(), ComparisonReportForm::Comparison, {}));
    EXPECT_FALSE(WriteComparisonReport(dir.Path(), a.get(), same.get(), ComparisonReportForm::Comparison, {}));
}
