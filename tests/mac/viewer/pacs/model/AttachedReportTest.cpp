// The attached PDF report against dicom3tools' dciodvfy and DCMTK's dcm2pdf: a valid Encapsulated PDF
// object of the answer's patient and study whose document is the PDF's bytes.
#include "AttachedReport.h"

#include "CDicomFile.h"
#include "MCNetField.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// Builds the study answer both tests start from. With withUID false only (0020,000D) is left out,
// so the rest of the answer stays the same. It also carries ModalitiesInStudy (0008,0061) and
// NumberOfStudyRelatedInstances (0020,1208), which describe a query result and must not reach the
// report object.
MCNetFieldArray StudyAnswer(bool withUID)
{
    MCNetFieldArray a;
    const std::tuple<unsigned short, unsigned short, const char*> elements[] = {
        {0x0008, 0x0005, "ISO_IR 100"}, {0x0008, 0x0020, "20240131"}, {0x0008, 0x0030, "101500"},
        {0x0008, 0x0050, "ACC1"},       {0x0008, 0x0052, "STUDY"},    {0x0008, 0x0061, "CT"},
        {0x0008, 0x1030, "Chest"},      {0x0010, 0x0010, "DOE^JANE"}, {0x0010, 0x0020, "P1"},
        {0x0010, 0x0030, ""},           {0x0020, 0x000D, "1.2.826.0.1.3680043.10.963.20"},
        {0x0020, 0x0010, "S1"},         {0x0020, 0x1208, "12"}};
    for (const auto& [group, element, text] : elements)
    {
        // The element number alone is enough because 0x000D occurs once in the table; a second
        // group using it would need a group test too.
        if (element == 0x000D && !withUID) continue;
        MCNetField f;
        f.AddText(group, element, text);
        a.Add(f);
    }
    return a;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(AttachedReport, ValidObjectHoldingThePdf)
{
    const std::string pdf = "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";
    auto file = MakeAttachedReport(StudyAnswer(true),
                                   std::span<const uint8_t>((const uint8_t*)pdf.data(), pdf.size()), 5);
    ASSERT_NE(file, nullptr);
    testsupport::TempDir dir;
    ASSERT_TRUE(file->WriteFile(CStringA(dir.File("report.dcm").c_str())));
    // The two external checks run only where their programs are installed; the pydicom check below
    // always runs.
    if (testsupport::HaveProgram("dciodvfy"))
    {
        const auto check = testsupport::Run({"dciodvfy", dir.File("report.dcm")});
        // Both output streams are searched for the word, so warnings pass and the exit code is not
        // consulted.
        EXPECT_EQ((check.out + check.err).find("Error"), std::string::npos) << check.out << check.err;
    }
    if (testsupport::HaveProgram("dcm2pdf"))
    {
        ASSERT_EQ(testsupport::Run({"dcm2pdf", dir.File("report.dcm"), dir.File("out.pdf")}).exitCode, 0);
        // Only the prefix is compared: DICOM values have even length, so this 45-byte PDF needs a
        // pad byte that may come back with it.
        EXPECT_EQ(ReadAll(dir.File("out.pdf")).substr(0, pdf.size()), pdf);
    }
    const auto dump = testsupport::Run(
        {testsupport::kPython, "-c",
         "import pydicom,sys\nd=pydicom.dcmread(sys.argv[1])\n"
         "print(d.SOPClassUID, d.Modality, d.SeriesNumber, d.SeriesDescription, d.PatientName, d.StudyInstanceUID,"
         " d.AccessionNumber, 'ModalitiesInStudy' in d, 'NumberOfStudyRelatedInstances' in d)",
         dir.File("report.dcm")});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    // The 5 is the last argument given to MakeAttachedReport; both False values show that the
    // query-only elements were not copied.
    EXPECT_EQ(dump.out, "1.2.840.10008.5.1.4.1.1.104.1 OT 5 PDF Report DOE^JANE 1.2.826.0.1.3680043.10.963.20 "
                        "ACC1 False False\n");
}

TEST(AttachedReport, NoStudyInstanceUIDNoObject)
{
    const uint8_t pdf[] = {'%', 'P', 'D', 'F'};
    EXPECT_EQ(MakeAttachedReport(StudyAnswer(false), pdf, 1), nullptr);
}
