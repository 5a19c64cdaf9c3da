// One output of each kind of object the series and file writers make, from files other tools wrote, put
// through dciodvfy: an output has no error its source does not have. The frame copies (split, save,
// zip) and the merges have their own corpus tests beside this one.
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "FilesTestSupport.h"
#include "TestSupport.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

namespace
{
// dciodvfy's errors of each output that its source lacks, one failure a line.
void CheckWithDciodvfy(const std::string& manifestPath, const std::string& manifest)
{
    ASSERT_TRUE(testsupport::WriteWholeFile(manifestPath, manifest));
    const auto run = testsupport::Run(
        {testsupport::kPython, QM_SOURCE_DIR "/tests/mac/viewer/files/dciodvfy_new_errors.py", manifestPath});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        ADD_FAILURE() << line;
}

bool WriteOwned(CDicomFile* copy, const std::string& path)
{
    std::unique_ptr<CDicomFile> owned(copy);
    return owned && owned->WriteFile(CStringA(path.c_str()));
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
    // Five sources through ten routes, the folder copy's one file each.
    EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'), 50);
    CheckWithDciodvfy(dir.File("manifest.txt"), manifest);
}
