// One output of each kind of object the series and file writers make, from files other tools wrote, put
// through dciodvfy: an output has no error its source does not have. The frame copies (split, save,
// zip) and the merges have their own corpus tests beside this one.
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "DicomPrintPages.h"
#include "FilesTestSupport.h"
#include "TestSupport.h"
#include "WrittenObjectsCheck.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

namespace
{
bool WriteOwned(CDicomFile* copy, const std::string& path)
{
    std::unique_ptr<CDicomFile> owned(copy);
    return owned && owned->WriteFile(CStringA(path.c_str()));
}

// The DICOM print page of the file's first frame as the print command makes it, written out.
bool WritePrintPage(CDicomFile& f, bool colour, const std::string& out)
{
    DicomImage::installImageBridge();
    DICOMSeries wrapper(ReadSeries({QString::fromUtf8(f.GetPathFileName().GetString())}).release());
    const auto pages = DicomPrintPages::makePages(wrapper, 0, 0, 1, colour);
    return pages.size() == 1 && pages[0]->WriteFile(CStringA(out.c_str()));
}
} // namespace

TEST(WrittenObjects, EveryWriterAddsNoVerifierErrorToItsSource)
{
    MacHomeScope home;
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty() || !testsupport::HaveProgram("dciodvfy")) GTEST_SKIP() << "no corpus or dciodvfy here";
    testsupport::TempDir dir;
    // A file the user reads, ready for each path: the series, its first file and an output path.
    using Path = std::function<bool(CDicomSeries&, CDicomFile&, const std::string&)>;
    const struct
    {
        const char* route;
        Path write;
    } routes[] = {
        {"save series", [](CDicomSeries& s, CDicomFile&, const std::string& out)
         {
             CStringA path(out.c_str());
             return s.WriteFile(path);
         }},
        {"save file", [](CDicomSeries& s, CDicomFile&, const std::string& out) { return s.WriteFile(0ul, CStringA(out.c_str())); }},
        {"temp file", [](CDicomSeries& s, CDicomFile&, const std::string& out) { return WriteOwned(s.CreateTempFile(0ul, false), out); }},
        {"jpeg 2000 lossless copy", [](CDicomSeries& s, CDicomFile&, const std::string& out)
         { return WriteOwned(s.CreateCompressedTempFile(0ul, 0, false), out); }},
        {"jpeg lossless copy", [](CDicomSeries& s, CDicomFile&, const std::string& out)
         { return WriteOwned(s.CreateCompressedTempFile(0ul, 1, false), out); }},
        {"explicit copy", [](CDicomSeries& s, CDicomFile&, const std::string& out)
         { return WriteOwned(s.CreateCompressedTempFile(0ul, 3, false), out); }},
        {"disc copy", [](CDicomSeries&, CDicomFile& f, const std::string& out)
         { return WriteOwned(f.CreateCompressedTempFile(1, false), out); }},
        {"copy to folder", [](CDicomSeries& s, CDicomFile&, const std::string& out)
         {
             QDir().mkpath(QString::fromStdString(out));
             return s.CopySeriesToFolder(CStringA(out.c_str()), CStringA());
         }},
        {"anonymised file", [](CDicomSeries&, CDicomFile& f, const std::string& out)
         {
             CDicomFile copy;
             return copy.ReadFile(f.GetPathFileName(), true) && copy.Anonymize(1, nullptr, nullptr, false) &&
                    copy.WriteFile(CStringA(out.c_str()));
         }},
        {"anonymised series", [](CDicomSeries& s, CDicomFile& f, const std::string& out)
         {
             s.AnonymizeFile(f, CStringA("ANON^YMOUS"), CStringA("ANON1"), nullptr, nullptr, nullptr);
             return f.WriteFile(CStringA(out.c_str()));
         }},
        {"grey print page", [](CDicomSeries&, CDicomFile& f, const std::string& out) { return WritePrintPage(f, false, out); }},
        {"colour print page", [](CDicomSeries&, CDicomFile& f, const std::string& out) { return WritePrintPage(f, true, out); }},
    };
    std::string manifest;
    for (const char* name : {"CT_small.dcm", "MR_small.dcm", "SC_rgb_rle.dcm", "ExplVR_BigEnd.dcm", "JPEG-lossy.dcm"})
    {
        const std::string input = corpus + "/" + name;
        for (const auto& r : routes)
        {
            SCOPED_TRACE(std::string(name) + ": " + r.route);
            auto series = ReadSeries({QString::fromStdString(input)});
            ASSERT_EQ(series->GetFileListCount(), 1ul);
            series->GetImage(0ul);
            const std::string out = dir.File(std::string(name) + "-" + r.route);
            ASSERT_TRUE(r.write(*series, *series->GetFileAt(0), out));
            if (QFileInfo(QString::fromStdString(out)).isDir())
                for (const std::string& file : testsupport::ListFiles(out, true))
                    manifest += input + "\t" + r.route + "\t" + file + "\n";
            else
                manifest += input + "\t" + r.route + "\t" + out + "\n";
        }
    }
    // Five sources through twelve routes, the folder copy's one file each.
    EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'), 60);

    // The MPR export: the coronal and sagittal volumes of a CT stack written as the MPR menu writes
    // them (explicit little endian into a folder each), against the stack's first file.
    const std::string stack = dir.File("stack");
    QDir().mkpath(QString::fromStdString(stack));
    const auto made = testsupport::Run({testsupport::kPython, QM_SOURCE_DIR "/tests/mac/viewer/views/series_fixtures.py",
                                        "ct", stack, "8", "32", "0", "DOE^JOHN"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    QStringList slices;
    for (const std::string& file : testsupport::ListFiles(stack, false))
        slices << QString::fromStdString(file);
    ASSERT_EQ(slices.size(), 8);
    auto volume = ReadSeries(slices);
    volume->CreateCoronalAndSagittalSeries(false);
    ASSERT_TRUE(volume->GetXZSeries() && volume->GetYZSeries());
    const struct
    {
        const char* name;
        CDicomSeries* series;
    } planes[] = {{"mpr xz", volume->GetXZSeries()}, {"mpr yz", volume->GetYZSeries()}};
    for (const auto& plane : planes)
    {
        const std::string folder = dir.File(plane.name);
        QDir().mkpath(QString::fromStdString(folder));
        ASSERT_TRUE(plane.series->CopySeriesToFolder(CStringA(folder.c_str()), CStringA("1.2.840.10008.1.2.1")));
        const auto written = testsupport::ListFiles(folder, false);
        EXPECT_EQ(written.size(), plane.series->GetDicomFileCount());
        for (const std::string& file : written)
            manifest += slices.front().toStdString() + "\t" + plane.name + "\t" + file + "\n";
    }
    writtenobjects::ExpectNoNewVerifierErrors(QString::fromStdString(dir.File("manifest.txt")), manifest);
}
