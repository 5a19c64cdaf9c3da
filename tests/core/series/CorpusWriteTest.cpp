// Every write path over files other tools wrote (pydicom's test and charset files, GDCM's and
// dicom3tools' examples): a file nobody edited keeps its stored pixels, the attributes that describe
// them and, where the coding stays, its coded bytes, as pydicom reads them.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "SeriesFixtures.h"
#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using seriesfixtures::ReadDicomFile;
using testsupport::TempDir;

const std::string kPeer = QM_SOURCE_DIR "/tests/core/series/written_pixels_peer.py";
const std::string kCases = QM_SOURCE_DIR "/tests/core/series/write_path_cases.py";
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";

// Our own inputs for what the corpus lacks (write_path_cases.py), made once per test program.
const std::string& OwnCases()
{
    return testsupport::ScriptFolder(kCases).Path();
}

// A file our reader opens with pixels it can make frame images of; the rest is left out.
bool Opens(const std::string& path, std::string& why)
{
    CDicomFile header;
    if (!header.ReadFile(CStringA(path.c_str()), false))
    {
        why = "not read";
        return false;
    }
    if (!header.GetTag(0x7FE0, 0x0010) || header.m_nFrames <= 0 || header.IsMPEG())
    {
        why = "no pixel data";
        return false;
    }
    CDicomFile file;
    if (!file.ReadFile(CStringA(path.c_str()), true))
    {
        why = "not read with images";
        return false;
    }
    for (int i = 0; i < file.m_nFrames; ++i)
        if (!file.GetImage((unsigned)i))
        {
            why = "no frame image";
            return false;
        }
    return true;
}

std::unique_ptr<CDicomSeries> SeriesOf(const std::string& path)
{
    std::vector<CDicomFile*> files{ReadDicomFile(path)};
    if (!files[0]) return nullptr;
    auto series = std::make_unique<CDicomSeries>(files);
    // Each frame is shown once, as a user opening the series sees it.
    for (unsigned long p = 0; p < series->GetActualFrameCount(); ++p)
        if (CDicomFrame* frame = series->GetActualFrame(p)) frame->GetImage();
    return series;
}

// The one file a folder holds, or empty.
std::string OnlyFile(const std::string& folder)
{
    const std::vector<std::string> files = testsupport::ListFiles(folder, true);
    return files.size() == 1 ? files[0] : std::string();
}

// Writes the input through every path into `dir`; one manifest line a written file, and a note for each
// path that refused.
void WriteEveryPath(const std::string& input, const std::string& dir, std::string& manifest,
                    std::vector<std::string>& refused)
{
    auto add = [&](const char* route, bool ok, const std::string& output)
    {
        if (ok && !output.empty() && fs::exists(output))
            manifest += input + "\t" + route + "\t" + output + "\n";
        else
            refused.push_back(std::string(route) + " " + input);
    };
    {
        CDicomFile file;
        const std::string out = dir + "/file.dcm";
        add("file", file.ReadFile(CStringA(input.c_str()), true) && file.WriteFile(CStringA(out.c_str())),
            out);
    }
    {
        CDicomFile file;
        const std::string out = dir + "/refresh.dcm";
        add("file-refresh",
            file.ReadFile(CStringA(input.c_str()), true) && file.RefreshImages() &&
                file.WriteFile(CStringA(out.c_str())),
            out);
    }
    // The file's own copies for discs and peers: in its syntax (2), and in explicit little endian (3).
    for (int mode : {2, 3})
    {
        CDicomFile file;
        const std::string out = dir + "/file-copy" + std::to_string(mode) + ".dcm";
        std::unique_ptr<CDicomFile> copy;
        if (file.ReadFile(CStringA(input.c_str()), true))
            copy.reset(file.CreateCompressedTempFile(mode, false));
        add(mode == 2 ? "file-copy" : "file-copy-explicit", copy && copy->WriteFile(CStringA(out.c_str())),
            out);
    }
    std::unique_ptr<CDicomSeries> series = SeriesOf(input);
    if (!series)
    {
        refused.push_back("series " + input);
        return;
    }
    {
        const std::string out = dir + "/series-file.dcm";
        add("series-file", series->WriteFile(0ul, CStringA(out.c_str())), out);
    }
    {
        CStringA out((dir + "/series.dcm").c_str());
        add("series", series->WriteFile(out), out.GetString());
    }
    {
        std::unique_ptr<CDicomFile> copy(series->CreateTempFile(0ul, false));
        const std::string out = dir + "/temp.dcm";
        add("temp", copy && copy->WriteFile(CStringA(out.c_str())), out);
    }
    {
        const std::string folder = dir + "/folder";
        fs::create_directory(folder);
        const bool ok = series->CopySeriesToFolder(CStringA(folder.c_str()), CStringA());
        add("folder", ok, OnlyFile(folder));
    }
    {
        const std::string folder = dir + "/folder-explicit";
        fs::create_directory(folder);
        const bool ok = series->CopySeriesToFolder(CStringA(folder.c_str()), CStringA(kExplicitLittle));
        add("folder-explicit", ok, OnlyFile(folder));
    }
    {
        const std::string staging = dir + "/staging", unpacked = dir + "/unpacked";
        fs::create_directories(staging + "/Series0001");
        fs::create_directory(unpacked);
        CStringA target((staging + "/Series0001/").c_str());
        const bool ok = series->WriteTempFile(target, 0, false) &&
                        PackZipFolder(staging, dir + "/files.zip") &&
                        UnpackZip(dir + "/files.zip", unpacked).result == ZipUnpackResult::Unpacked;
        add("zip", ok, OnlyFile(unpacked));
    }
}
} // namespace

TEST(CorpusWrite, EveryWritePathKeepsTheStoredPixelsOfUneditedFiles)
{
    const std::vector<std::string> files = testsupport::PeerCorpusFiles(OwnCases());
    if (files.empty()) GTEST_SKIP() << "no corpus folder here";
    TempDir dir;
    std::string manifest;
    std::vector<std::string> refused;
    std::map<std::string, std::vector<std::string>> left;
    int opened = 0;
    for (size_t n = 0; n < files.size(); ++n)
    {
        std::string why;
        if (!Opens(files[n], why))
        {
            left[why].push_back(fs::path(files[n]).filename().string());
            continue;
        }
        ++opened;
        const std::string sub = dir.File(std::to_string(n));
        fs::create_directory(sub);
        WriteEveryPath(files[n], sub, manifest, refused);
    }
    for (const auto& [why, names] : left)
    {
        std::ostringstream text;
        for (const std::string& name : names)
            text << " " << name;
        std::cout << "[ SKIPPED  ] " << why << ":" << text.str() << "\n";
    }
    ASSERT_GT(opened, 40);
    for (const std::string& r : refused)
        ADD_FAILURE() << "path refused: " << r;
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("manifest.txt"), manifest));
    const auto run = testsupport::Run({testsupport::kPython, kPeer, dir.File("manifest.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::set<std::string> undecoded;
    int compared = 0;
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        ASSERT_GE(cells.size(), 3u) << line;
        ++compared;
        if (cells[2] == "SKIP") undecoded.insert(fs::path(cells[1]).filename().string());
        if (cells[2] != "FAIL") continue;
        const std::string detail = cells[0] + " " + cells[1] + ": " + (cells.size() > 3 ? cells[3] : "");
        ADD_FAILURE() << detail;
    }
    EXPECT_EQ(compared, (int)std::count(manifest.begin(), manifest.end(), '\n'));
    if (!undecoded.empty())
    {
        std::ostringstream text;
        for (const std::string& name : undecoded)
            text << " " << name;
        std::cout << "[ SKIPPED  ] pixel compare, pydicom cannot decode:" << text.str() << "\n";
    }
}

namespace
{
constexpr int kEdit = 1234;

// A copy of the image with every 16-bit pixel set to kEdit.
MCImage* Painted(MCImage* image)
{
    if (!image || image->GetImageBitCount() != 16) return nullptr;
    auto* edited = new MCImage(image);
    auto* words = reinterpret_cast<uint16_t*>(edited->GetImageBits());
    std::fill(words, words + (size_t)edited->GetLineWidth() / 2 * edited->GetHeight(), (uint16_t)kEdit);
    return edited;
}
} // namespace

// An edited frame of a non-square image is written at the stored rows and columns, not at the shape it
// is shown in; the file's other frame keeps its stored samples, and its coded bytes where the coding
// stays.
TEST(CorpusWrite, EditedNonSquareFrameIsWrittenAtTheStoredGeometry)
{
    TempDir dir;
    std::string manifest;
    for (const char* name : {"spacing_native.dcm", "spacing_rle.dcm", "aspect_native.dcm", "aspect_rle.dcm"})
    {
        SCOPED_TRACE(name);
        const std::string input = OwnCases() + "/" + name, stem = dir.File(fs::path(name).stem().string());
        {
            CDicomFile file;
            ASSERT_TRUE(file.ReadFile(CStringA(input.c_str()), true));
            MCImage* edited = Painted(file.GetImage(0));
            ASSERT_NE(edited, nullptr);
            ASSERT_NE(edited->GetHeight(), (unsigned)file.m_nRows); // shown reshaped
            file.ReplaceImage(0, edited, false, false);
            const std::string out = stem + "-file.dcm";
            ASSERT_TRUE(file.RefreshImages() && file.WriteFile(CStringA(out.c_str())));
            manifest += input + "\tfile-refresh\t" + out + "\n";
        }
        std::unique_ptr<CDicomSeries> series = SeriesOf(input);
        ASSERT_NE(series, nullptr);
        CDicomFrame* first = nullptr;
        for (unsigned long p = 0; p < series->GetActualFrameCount(); ++p)
            if (series->GetActualFrame(p)->GetFrameNumber() == 0) first = series->GetActualFrame(p);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->SetNewImage(Painted(first->GetImage())));
        const std::string saved = stem + "-series.dcm";
        ASSERT_TRUE(series->WriteFile(0ul, CStringA(saved.c_str())));
        manifest += input + "\tseries-file\t" + saved + "\n";
        std::unique_ptr<CDicomFile> copy(series->CreateTempFile(0ul, false));
        const std::string temp = stem + "-temp.dcm";
        ASSERT_TRUE(copy && copy->WriteFile(CStringA(temp.c_str())));
        manifest += input + "\ttemp\t" + temp + "\n";
        const std::string folder = stem + "-explicit";
        fs::create_directory(folder);
        ASSERT_TRUE(series->CopySeriesToFolder(CStringA(folder.c_str()), CStringA(kExplicitLittle)));
        manifest += input + "\tfolder-explicit\t" + OnlyFile(folder) + "\n";
    }
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("manifest.txt"), manifest));
    const auto run = testsupport::Run(
        {testsupport::kPython, kPeer, "--edited", std::to_string(kEdit), dir.File("manifest.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    int compared = 0;
    for (std::string line; std::getline(lines, line); ++compared)
        EXPECT_NE(line.find("\tOK\t"), std::string::npos) << line;
    EXPECT_EQ(compared, 16);
}

// Packed 12-bit samples whose frame ends in half a byte: the frame image holds the last pixel whole, so
// the samples built again from the image are the stored bytes and the file need not keep them twice.
TEST(CorpusWrite, PackedTwelveBitFrameOfOddSizeComesBackWhole)
{
    const std::string input = OwnCases() + "/packed12_odd.dcm";
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(input.c_str()), true));
    ASSERT_NE(file.GetImage(0), nullptr);
    EXPECT_EQ(file.GetTag(0x7FE0, 0x0010), nullptr);
    TempDir dir;
    const std::string out = dir.File("packed.dcm");
    ASSERT_TRUE(file.WriteFile(CStringA(out.c_str())));
    const std::string a = testsupport::ReadWholeFile(input), b = testsupport::ReadWholeFile(out);
    // The 24 stored bytes (22.5 of samples and a pad) end both files.
    ASSERT_GE(b.size(), 24u);
    EXPECT_EQ(b.substr(b.size() - 24, 23), a.substr(a.size() - 24, 23));
}
