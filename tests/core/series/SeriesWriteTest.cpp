#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "DciodvfyReport.h"
#include "MCImage.h"
#include "SeriesFixtures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using seriesfixtures::File;
using seriesfixtures::ReadDicomFile;
using seriesfixtures::Sorted;
using testsupport::TempDir;

const std::string kInspect = QM_SOURCE_DIR "/tests/core/series/inspect_written.py";

// The fixture's CT files copied into a folder, so that writing back replaces copies.
std::vector<std::string> CopyCT(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& p : Sorted(testsupport::ListFiles(File("ct"), false)))
    {
        const std::string to = folder + "/" + fs::path(p).filename().string();
        fs::copy_file(p, to, fs::copy_options::overwrite_existing);
        paths.push_back(to);
    }
    return paths;
}

std::unique_ptr<CDicomSeries> SeriesOf(const std::vector<std::string>& paths, bool withImages = false)
{
    std::vector<CDicomFile*> files;
    for (const auto& p : paths)
        files.push_back(ReadDicomFile(p, withImages));
    return std::make_unique<CDicomSeries>(files);
}

std::string Inspect(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{testsupport::kPython, kInspect};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = testsupport::Run(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// "[[a, a], [b, b], ...]" for frames of one value each.
std::string UniformFrames(const std::vector<int>& values)
{
    std::ostringstream text;
    text << "\"values\": [";
    for (size_t i = 0; i < values.size(); ++i)
        text << (i ? ", " : "") << "[" << values[i] << ", " << values[i] << "]";
    text << "]";
    return text.str();
}

// A copy of the frame's image with every pixel set to the value: an edit the saved file must carry.
void PaintFrame(CDicomFrame* frame, uint16_t value)
{
    MCImage* image = frame->GetImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetImageBitCount(), 16);
    auto* edited = new MCImage(image);
    auto* words = reinterpret_cast<uint16_t*>(edited->GetImageBits());
    std::fill(words, words + (size_t)edited->GetWidth() * edited->GetHeight(), value);
    ASSERT_TRUE(frame->SetNewImage(edited));
}

void PaintFrame8(CDicomFrame* frame, uint8_t value)
{
    MCImage* image = frame->GetImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetImageBitCount(), 8);
    auto* edited = new MCImage(image);
    std::memset(edited->GetImageBits(), value, (size_t)edited->GetLineWidth() * edited->GetHeight());
    ASSERT_TRUE(frame->SetNewImage(edited));
}

// The position in the file list of the 3-frame file (instance 4).
unsigned long MultiFramePosition(CDicomSeries& series)
{
    for (unsigned long p = 0; p < series.GetFileListCount(); ++p)
        if (series.GetFileAt(p)->m_nFrames == 3) return p;
    ADD_FAILURE() << "no 3-frame file";
    return 0;
}

// The display position of frame k of the 3-frame file.
unsigned long DisplayPosition(CDicomSeries& series, int k)
{
    for (unsigned long p = 0; p < series.GetActualFrameCount(); ++p)
    {
        CDicomFrame* frame = series.GetActualFrame(p);
        if (frame->GetDicomFile()->m_nFrames == 3 && frame->GetFrameNumber() == k) return p;
    }
    ADD_FAILURE() << "no frame " << k;
    return 0;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st
    {
    };
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

std::set<std::string> ErrorLines(const std::string& path)
{
    const std::vector<std::string> lines = testsupport::DciodvfyLines(path);
    return {lines.begin(), lines.end()};
}
} // namespace

// The visible frames of four single-frame files, one hidden, become one file of three frames.
TEST(SeriesWrite, WholeSeriesWritesItsVisibleFramesAsOneFile)
{
    std::vector<std::string> singles;
    for (const auto& p : Sorted(testsupport::ListFiles(File("ct"), false)))
    {
        std::unique_ptr<CDicomFile> file(ReadDicomFile(p));
        if (file && file->m_nFrames == 1 && singles.size() < 4) singles.push_back(p);
    }
    ASSERT_EQ(singles.size(), 4u);
    auto series = SeriesOf(singles);
    ASSERT_EQ(series->GetFrameCount(), 4u);
    std::vector<int> values;
    for (unsigned long n = 0; n < 4; ++n)
        if (n != 1) values.push_back(1000 + series->GetFrame(n)->GetDicomFile()->GetInstanceNumber() * 10);
    series->SetFrameVisibility(1, false);

    TempDir dir;
    CStringA path(dir.File("all.dcm").c_str());
    ASSERT_TRUE(series->WriteFile(path));
    const std::string out = Inspect({"summary", dir.File("all.dcm")});
    EXPECT_NE(out.find("\"frames\": 3"), std::string::npos) << out;
    EXPECT_NE(out.find(UniformFrames(values)), std::string::npos) << out;
    // The series' own files are not touched.
    EXPECT_EQ(series->GetDicomFile(0)->m_nFrames, 1);

    CDicomSeries empty;
    EXPECT_FALSE(empty.WriteFile(path));
}

// A saved file keeps every frame, hidden ones too, with the frames' edits; it replaces its original in
// place, and a new file gets its mode from the umask.
TEST(SeriesWrite, FileWithAHiddenFrameIsSavedWholeWithItsEdits)
{
    TempDir dir;
    auto series = SeriesOf(CopyCT(dir.Path()));
    ASSERT_EQ(series->GetFrameCount(), 8u);
    const unsigned long p = MultiFramePosition(*series);
    series->SetFrameVisibility(DisplayPosition(*series, 1), false);
    PaintFrame(series->GetActualFrame(DisplayPosition(*series, 2)), 777);
    ASSERT_EQ(series->GetFrameCount(), 7u);

    TempDir out;
    const mode_t old = umask(027);
    const bool saved = series->WriteFile(p, CStringA(out.File("new.dcm").c_str()));
    umask(old);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ModeOf(out.File("new.dcm")), 0640u);
    std::string summary = Inspect({"summary", out.File("new.dcm")});
    EXPECT_NE(summary.find("\"frames\": 3"), std::string::npos) << summary;
    EXPECT_NE(summary.find(UniformFrames({1040, 1041, 777})), std::string::npos) << summary;

    const std::string own = series->GetDicomFileName(p).GetString();
    const size_t before = testsupport::ListFiles(dir.Path(), false).size();
    ASSERT_TRUE(series->WriteFile(p));
    summary = Inspect({"summary", own});
    EXPECT_NE(summary.find(UniformFrames({1040, 1041, 777})), std::string::npos) << summary;
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), false).size(), before); // no temporary file left
    EXPECT_EQ(series->GetFileAt(p)->m_nFrames, 3);
    EXPECT_TRUE(series->WriteFiles());
}

TEST(SeriesWrite, FailedWritesAreReportedAndKeepTheOriginals)
{
    TempDir dir;
    const auto paths = CopyCT(dir.Path());
    std::vector<std::string> originals;
    for (const auto& p : paths)
        originals.push_back(testsupport::ReadWholeFile(p));
    auto series = SeriesOf(paths);

    struct rlimit saved
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 200; // every file is larger
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool all = series->WriteFiles();
    const bool one = series->WriteFile(0ul);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(all);
    EXPECT_FALSE(one);
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(testsupport::ReadWholeFile(paths[i]), originals[i]) << paths[i];
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), false).size(), paths.size());

    EXPECT_FALSE(series->WriteFile(0ul, CStringA(dir.File("missing/x.dcm").c_str())));
    EXPECT_FALSE(series->WriteFile(99ul));
    EXPECT_FALSE(series->WriteFile(nullptr, CStringA(dir.File("x.dcm").c_str()), 0));
}

// Numbered temporary files: a read-only older file is replaced, the umask sets the mode, and each form
// (plain, ACR-NEMA, re-coded) is what it says.
TEST(SeriesWrite, TemporaryFilesAreNumberedAndReplaceOlderOnes)
{
    auto series = SeriesOf(Sorted(testsupport::ListFiles(File("ct"), false)));
    TempDir dir;
    CStringA folder((dir.Path() + "/").c_str());
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("File0001.dcm"), "older"));
    ASSERT_EQ(chmod(dir.File("File0001.dcm").c_str(), 0444), 0);

    const mode_t old = umask(027);
    const bool plain = series->WriteTempFile(folder, 0, false);
    const bool nema = series->WriteTempFile(folder, 1, true);
    const bool coded = series->WriteCompressedTempFile(folder, 2, 5);
    umask(old);
    ASSERT_TRUE(plain && nema && coded);
    // The file replaced keeps its own mode; a new one takes what the umask leaves.
    EXPECT_EQ(ModeOf(dir.File("File0001.dcm")), 0444u);
    EXPECT_EQ(ModeOf(dir.File("File0002.dcm")), 0640u);
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), false).size(), 3u);

    const int first = series->GetDicomFile(0ul)->GetInstanceNumber();
    std::string out = Inspect({"summary", dir.File("File0001.dcm")});
    EXPECT_NE(out.find(UniformFrames({1000 + first * 10})), std::string::npos) << out;
    out = Inspect({"summary", dir.File("File0002.dcm")});
    EXPECT_NE(out.find("\"preamble\": false"), std::string::npos) << out;
    EXPECT_NE(out.find("\"syntax\": \"\""), std::string::npos) << out;
    out = Inspect({"summary", dir.File("File0003.dcm")});
    EXPECT_NE(out.find("\"syntax\": \"1.2.840.10008.1.2.1\""), std::string::npos) << out;

    EXPECT_FALSE(series->WriteTempFile(folder, 40, false));
    EXPECT_FALSE(series->WriteTempFile(folder, -1, false));
}

// The copies carry the visible frames' current images in the form asked for.
TEST(SeriesWrite, CopiesCarryTheVisibleFramesInTheAskedForm)
{
    TempDir dir;
    // Files read with their images, as the viewers open them.
    auto series = SeriesOf(CopyCT(dir.Path()), true);
    const unsigned long p = MultiFramePosition(*series);
    CDicomFile* multi = series->GetFileAt(p);
    series->SetFrameVisibility(DisplayPosition(*series, 0), false);
    PaintFrame(series->GetActualFrame(DisplayPosition(*series, 2)), 555);

    // Hidden frames stay out, and the header counts what is there.
    std::unique_ptr<CDicomFile> copy(series->CreateTempFile(multi, false));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->WriteFile(CStringA(dir.File("copy.dcm").c_str())));
    std::string out = Inspect({"summary", dir.File("copy.dcm")});
    EXPECT_NE(out.find("\"frames\": 2"), std::string::npos) << out;
    EXPECT_NE(out.find(UniformFrames({1041, 555})), std::string::npos) << out;
    // A second write of the same copy still holds the pixels.
    ASSERT_TRUE(copy->WriteFile(CStringA(dir.File("again.dcm").c_str())));
    EXPECT_EQ(Inspect({"pixels", dir.File("copy.dcm"), dir.File("again.dcm")}), "equal\n");
    EXPECT_EQ(multi->m_nFrames, 3);

    // An ACR-NEMA copy, opened as a series of its own, re-coded: codec 0 makes a Part 10 JPEG 2000
    // lossless copy with the same pixels, codec 2 keeps the syntax.
    std::unique_ptr<CDicomFile> nema(series->CreateNema2TempFile(0ul));
    ASSERT_NE(nema, nullptr);
    ASSERT_TRUE(nema->WriteFile(CStringA(dir.File("nema.dcm").c_str())));
    auto acr = SeriesOf({dir.File("nema.dcm")});
    ASSERT_FALSE(acr->GetDicomFile(0ul)->GetHasPreable());
    struct Case
    {
        int codec;
        const char* syntax;
        bool preamble;
    };
    for (const Case& c : {Case{0, "1.2.840.10008.1.2.4.90", true}, Case{1, "1.2.840.10008.1.2.4.70", true},
                          Case{2, "1.2.840.10008.1.2", false}, Case{9, "1.2.840.10008.1.2.1", true}})
    {
        std::unique_ptr<CDicomFile> coded(acr->CreateCompressedTempFile(0ul, c.codec, false));
        ASSERT_NE(coded, nullptr) << c.codec;
        EXPECT_EQ(coded->GetHasPreable(), c.preamble) << c.codec;
        const std::string name = dir.File("coded" + std::to_string(c.codec) + ".dcm");
        ASSERT_TRUE(coded->WriteFile(CStringA(name.c_str()))) << c.codec;
        auto back = SeriesOf({name});
        EXPECT_EQ(back->GetDicomFile(0ul)->GetTransferSyntax(), CStringA(c.syntax)) << c.codec;
        ASSERT_NE(back->GetImage(0), nullptr);
        EXPECT_EQ(back->GetImage(0)->GetImageBits()[0] | back->GetImage(0)->GetImageBits()[1] << 8,
                  acr->GetImage(0)->GetImageBits()[0] | acr->GetImage(0)->GetImageBits()[1] << 8)
            << c.codec;
    }

    EXPECT_EQ(series->CreateTempFile(nullptr, false), nullptr);
    EXPECT_EQ(series->CreateTempFile(99ul, false), nullptr);
    EXPECT_EQ(series->CreateCompressedTempFile(nullptr, 0, false), nullptr);
    EXPECT_EQ(series->CreateNema2TempFile(99ul), nullptr);
}

TEST(SeriesWrite, PaletteCopyBecomesRGBOnRequest)
{
    TempDir dir;
    Inspect({"palette", dir.File("pal.dcm")});
    auto series = SeriesOf({dir.File("pal.dcm")});
    for (bool toRGB : {false, true})
    {
        std::unique_ptr<CDicomFile> copy(series->CreateTempFile(0ul, toRGB));
        ASSERT_NE(copy, nullptr);
        const std::string name = dir.File(toRGB ? "rgb.dcm" : "pal2.dcm");
        ASSERT_TRUE(copy->WriteFile(CStringA(name.c_str())));
        const std::string out = Inspect({"summary", name});
        EXPECT_NE(out.find(toRGB ? "\"photometric\": \"RGB\"" : "\"photometric\": \"PALETTE COLOR\""),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find(toRGB ? "\"samples\": 3" : "\"samples\": 1"), std::string::npos) << out;
    }
    // The RGB copy shows the colours the palette gave: pixel value 16 * k maps to (16k, 255 - 16k, 128).
    const auto r = testsupport::Run({testsupport::kPython, "-c",
                                     "import pydicom,sys;a=pydicom.dcmread(sys.argv[1]).pixel_array;"
                                     "print(a[0,1].tolist(),a[3,3].tolist())",
                                     dir.File("rgb.dcm")});
    EXPECT_EQ(r.out, "[16, 239, 128] [240, 15, 128]\n") << r.err;
}

// Copying into a folder: whatever the stored names, the copies take names a DICOMDIR may list, and
// never the name of a file already there; the series' own files stay as they are.
TEST(SeriesWrite, CopySeriesToFolderNamesFilesAsAFileSetAllows)
{
    TempDir dir;
    const auto paths = CopyCT(dir.Path());
    auto series = SeriesOf(paths);
    EXPECT_FALSE(series->CopySeriesToFolder(CStringA(dir.File("missing").c_str()), CStringA()));
    EXPECT_FALSE(fs::exists(dir.File("missing")));

    const char* stored[] = {"File2.dcm", "..", "IM1", "IM1", "a\\b", ""};
    for (unsigned long i = 0; i < 6; ++i)
        series->GetDicomFile(i)->SetFileName(CStringA(stored[i]));
    TempDir out;
    // A file of the user's that holds the second number, and a dangling link on the fourth.
    ASSERT_TRUE(testsupport::WriteWholeFile(out.File("FILE0002"), "the user's"));
    fs::create_symlink(out.File("gone"), out.File("FILE0004"));
    const CStringA rle("1.2.840.10008.1.2.5");
    ASSERT_TRUE(series->CopySeriesToFolder(CStringA(out.Path().c_str()), rle));
    auto names = [&out]
    {
        std::vector<std::string> list;
        for (const auto& p : Sorted(testsupport::ListFiles(out.Path(), false)))
            list.push_back(fs::path(p).filename().string());
        return list;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"FILE0001", "FILE0002", "FILE0003", "FILE0005", "FILE0006",
                                                 "FILE0007", "FILE0008"}));
    EXPECT_EQ(testsupport::ReadWholeFile(out.File("FILE0002")), "the user's");
    // The copies are RLE-coded with the series' pixels, in the series' order; the series' files keep
    // their syntax.
    for (unsigned long i = 0; i < 6; ++i)
        EXPECT_EQ(series->GetDicomFile(i)->GetTransferSyntax(), CStringA("1.2.840.10008.1.2.1"));
    std::string out0 = Inspect({"summary", out.File("FILE0005")});
    EXPECT_NE(out0.find("\"syntax\": \"1.2.840.10008.1.2.5\""), std::string::npos) << out0;
    EXPECT_EQ(
        Inspect({"pixels", series->GetDicomFile(2ul)->GetPathFileName().GetString(), out.File("FILE0005")}),
        "equal\n");

    // Copied again: each instance replaces its earlier copy, now in the series' own syntax; the user's
    // file stays. Another series' instance goes beside them.
    ASSERT_TRUE(series->CopySeriesToFolder(CStringA(out.Path().c_str()), CStringA()));
    EXPECT_EQ(names().size(), 7u);
    out0 = Inspect({"summary", out.File("FILE0005")});
    EXPECT_NE(out0.find("\"syntax\": \"1.2.840.10008.1.2.1\""), std::string::npos) << out0;
    EXPECT_EQ(testsupport::ReadWholeFile(out.File("FILE0002")), "the user's");
    auto other = SeriesOf({paths[0]});
    CDicomTag uid(0x0008, 0x0018, "1.2.3.999");
    other->GetDicomFile(0ul)->AddTag(&uid);
    ASSERT_TRUE(other->CopySeriesToFolder(CStringA(out.Path().c_str()), CStringA()));
    EXPECT_EQ(names().back(), "FILE0009");
}

TEST(SeriesWrite, ModifyFilesAddsAndRemovesButSparesTheCounts)
{
    auto series = SeriesOf(Sorted(testsupport::ListFiles(File("ct"), false)));
    CDicomTag comments(0x0010, 0x4000, "changed");
    series->ModifyFiles(&comments, true);
    CDicomTag number(0x0020, 0x0013, "99");
    series->ModifyFiles(&number, true);
    CDicomTag frames(0x0028, 0x0008, "1");
    series->ModifyFiles(&frames, false);
    series->ModifyFiles(nullptr, true);
    for (unsigned long p = 0; p < series->GetFileListCount(); ++p)
    {
        CDicomFile* file = series->GetFileAt(p);
        ASSERT_NE(file->GetTag(0x0010, 0x4000), nullptr);
        EXPECT_NE(file->GetInstanceNumber(), 99);
        EXPECT_EQ(file->GetTag(0x0028, 0x0008) != nullptr, file->m_nFrames == 3);
    }
    series->ModifyFiles(&comments, false);
    for (unsigned long p = 0; p < series->GetFileListCount(); ++p)
        EXPECT_EQ(series->GetFileAt(p)->GetTag(0x0010, 0x4000), nullptr);
}

// A series opened from a DICOMDIR that dcmmkdir made, changed and written back: dcmdump shows the change,
// the pixels are numpy's with the edit, nothing else is lost and dciodvfy finds no new error.
TEST(SeriesWrite, DcmmkdirSeriesChangedAndWrittenBack)
{
    if (!testsupport::HaveProgram("dcmmkdir") || !testsupport::HaveProgram("dciodvfy"))
        GTEST_SKIP() << "no dcmmkdir or dciodvfy";
    TempDir disc, before;
    fs::create_directories(disc.File("CT"));
    int k = 1;
    for (const auto& p : Sorted(testsupport::ListFiles(File("ct"), false)))
    {
        const std::string name = "IM" + std::to_string(k++);
        fs::copy_file(p, disc.File("CT/" + name));
        fs::copy_file(p, before.File(name));
    }
    const auto made = testsupport::Run({"sh", "-c", "cd \"$0\" && dcmmkdir +r +I CT", disc.Path()});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromDICOMDIR(CStringA(disc.Path().c_str()), CStringA("DICOMDIR")));
    ASSERT_EQ(dir.GetPatientCount(), 1u);
    CDicomSeries series;
    ASSERT_TRUE(series.OpenSeries(&dir, 0, 0, 0, true));
    ASSERT_EQ(series.GetFrameCount(), 8u);
    CDicomTag comments(0x0010, 0x4000, "written back");
    series.ModifyFiles(&comments, true);
    CDicomFrame* edited = series.GetFrame(2);
    PaintFrame(edited, 4000);
    const std::string editedName =
        fs::path(edited->GetDicomFile()->GetPathFileName().GetString()).filename().string();
    ASSERT_TRUE(series.WriteFiles());

    for (k = 1; k <= 6; ++k)
    {
        const std::string name = "IM" + std::to_string(k);
        const std::string now = disc.File("CT/" + name), then = before.File(name);
        const auto dump = testsupport::Run({"dcmdump", "+P", "0010,4000", now});
        EXPECT_NE(dump.out.find("[written back]"), std::string::npos) << dump.out;
        EXPECT_EQ(Inspect({"diff", then, now}), "[\"00104000\"]\n") << name;
        const std::string script =
            "import pydicom,numpy,sys;a=pydicom.dcmread(sys.argv[1]).pixel_array;"
            "b=pydicom.dcmread(sys.argv[2]).pixel_array;"
            "e=sys.argv[3]=='1' and b.ndim==2;"
            "print('equal' if numpy.array_equal(numpy.full_like(a,4000) if e else a,b) else 'differ')";
        const auto pixels =
            testsupport::Run({testsupport::kPython, "-c", script, then, now, name == editedName ? "1" : "0"});
        EXPECT_EQ(pixels.out, "equal\n") << name << pixels.err;
        const auto newErrors = ErrorLines(now), oldErrors = ErrorLines(then);
        for (const auto& e : newErrors)
            EXPECT_TRUE(oldErrors.count(e)) << name << ": " << e;
    }
}

// Ultrasound without undo: frames decode on display; a write decodes the others for itself and gives
// those images back, and a file written back carries the edit coded into it.
TEST(SeriesWrite, SingleImageFramesGiveBackWhatTheWriteDecoded)
{
    CDicomFile::SetDisableUndoInUS(true);
    {
        TempDir dir;
        fs::copy_file(File("us.dcm"), dir.File("us.dcm"));
        auto series = SeriesOf({dir.File("us.dcm")});
        ASSERT_TRUE(series->GetCreateSingleImage());
        ASSERT_EQ(series->GetFrameCount(), 6u);
        PaintFrame8(series->GetFrame(1), 200);
        std::vector<bool> atHand;
        for (unsigned long n = 0; n < 6; ++n)
            atHand.push_back(series->GetFrame(n)->HasImage());

        CStringA path(dir.File("whole.dcm").c_str());
        ASSERT_TRUE(series->WriteFile(path));
        ASSERT_TRUE(series->WriteFile(0ul));
        for (unsigned long n = 0; n < 6; ++n)
            EXPECT_EQ(series->GetFrame(n)->HasImage(), atHand[n]) << n;
        for (const char* name : {"whole.dcm", "us.dcm"})
        {
            const std::string out = Inspect({"summary", dir.File(name)});
            EXPECT_NE(out.find("\"values\": [[0, 15], [200, 200], [32, 47], [48, 63], [64, 79], [80, 95]]"),
                      std::string::npos)
                << name << out;
        }
    }
    CDicomFile::SetDisableUndoInUS(false);
}

// An MPEG stream cannot be coded again: every write and copy carries it as it stands.
TEST(SeriesWrite, MpegStreamsAreCarriedAsTheyStand)
{
    TempDir dir;
    Inspect({"mpeg", dir.File("movie.dcm")});
    fs::copy_file(dir.File("movie.dcm"), dir.File("original"));
    auto series = SeriesOf({dir.File("movie.dcm")});
    ASSERT_EQ(series->GetFileListCount(), 1u);
    std::unique_ptr<CDicomFile> copy(series->CreateTempFile(0ul, true));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->WriteFile(CStringA(dir.File("copy.dcm").c_str())));
    std::unique_ptr<CDicomFile> coded(series->CreateCompressedTempFile(0ul, 0, false));
    ASSERT_NE(coded, nullptr);
    ASSERT_TRUE(coded->WriteFile(CStringA(dir.File("coded.dcm").c_str())));
    CStringA whole(dir.File("whole.dcm").c_str());
    ASSERT_TRUE(series->WriteFile(whole));
    TempDir out;
    ASSERT_TRUE(series->CopySeriesToFolder(CStringA(out.Path().c_str()), CStringA("1.2.840.10008.1.2.1")));
    ASSERT_TRUE(series->WriteFile(0ul));
    for (const std::string& name : {dir.File("copy.dcm"), dir.File("coded.dcm"), dir.File("whole.dcm"),
                                    out.File("FILE0001"), dir.File("movie.dcm")})
        EXPECT_EQ(Inspect({"stream", dir.File("original"), name}), "equal\n") << name;
    // The palette-to-RGB switch leaves a stream's header alone.
    EXPECT_EQ(copy->m_nSamplesPerPixel, 3);
}

void WriteOblongSeries(bool single);

// Pixels 1.25 mm high and 1.5 mm wide are shown reshaped; what leaves the viewer must still hold the
// samples read for every frame nobody changed, and the edit for the one that was.
// Both when every frame is decoded at once and when frames of a multi-frame ultrasound decode one at a
// time.
TEST(SeriesWrite, UnchangedFramesOfOblongPixelsKeepTheirStoredSamples)
{
    for (const bool single : {false, true})
    {
        SCOPED_TRACE(single ? "one image at a time" : "all images");
        CDicomFile::SetDisableUndoInUS(single);
        WriteOblongSeries(single);
    }
    CDicomFile::SetDisableUndoInUS(false);
}

void WriteOblongSeries(bool single)
{
    TempDir dir;
    const std::string source = dir.File("source.dcm");
    Inspect({"oblong", source, single ? "US" : "CT"});
    fs::copy_file(source, dir.File("oblong.dcm"));
    auto series = SeriesOf({dir.File("oblong.dcm")}, !single);
    ASSERT_EQ(series->GetCreateSingleImage(), single);
    ASSERT_EQ(series->GetFrameCount(), 3u);
    ASSERT_NE(series->GetFrame(0)->GetImage()->GetWidth(), 40u); // shown reshaped
    PaintFrame(series->GetFrame(1), 555);

    std::unique_ptr<CDicomFile> copy(series->CreateTempFile(0ul, false));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->WriteFile(CStringA(dir.File("copy.dcm").c_str())));
    CStringA whole(dir.File("whole.dcm").c_str());
    ASSERT_TRUE(series->WriteFile(whole));
    ASSERT_TRUE(series->WriteFile(0ul)); // saved over the file it was read from
    for (const char* name : {"copy.dcm", "whole.dcm", "oblong.dcm"})
    {
        EXPECT_EQ(Inspect({"same", source, dir.File(name)}), "[true, false, true]\n") << name;
        const std::string out = Inspect({"summary", dir.File(name)});
        EXPECT_NE(out.find("[555, 555]"), std::string::npos) << name << out;
    }
}

// A copy without the hidden frames of an RT Dose grid and of a cine loop: its first plane and offsets
// are those of the frames it holds, and so are its frame times.
TEST(SeriesWrite, CopiesWithoutHiddenFramesKeepTheValuesOfTheFramesTheyHold)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "no corpus folder here";
    TempDir dir;
    const std::string cine = dir.File("cine.dcm");
    const auto made = testsupport::Run({testsupport::kPython, "-c", R"(
import sys, pydicom
d = pydicom.dcmread(sys.argv[1])
d.FrameTimeVector = [0, 10, 20, 30] + [40] * 11
d.FrameIncrementPointer = 0x00181065
d.save_as(sys.argv[2])
)", corpus + "/rtdose.dcm", cine});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const std::string& input : {corpus + "/rtdose.dcm", cine})
    {
        auto series = SeriesOf({input}, true);
        ASSERT_EQ(series->GetActualFrameCount(), 15u);
        for (unsigned long p = 0; p < series->GetActualFrameCount(); ++p)
            if (series->GetActualFrame(p)->GetFrameNumber() % 2 == 0)
                series->SetFrameVisibility(p, false);
        std::unique_ptr<CDicomFile> copy(series->CreateTempFile(0ul, false));
        ASSERT_NE(copy, nullptr);
        const std::string out = dir.File("copy.dcm");
        ASSERT_TRUE(copy->WriteFile(CStringA(out.c_str())));
        const auto read = testsupport::Run({testsupport::kPython, "-c", R"(
import sys, numpy as np, pydicom
s, d = pydicom.dcmread(sys.argv[1]), pydicom.dcmread(sys.argv[2])
kept = list(range(1, 15, 2))
offsets = [float(v) for v in s.GridFrameOffsetVector]
print(d.NumberOfFrames, float(d.ImagePositionPatient[2]) == float(s.ImagePositionPatient[2]) + offsets[1],
      [float(v) for v in d.GridFrameOffsetVector] == [offsets[k] - offsets[1] for k in kept],
      'FrameTimeVector' not in s or [float(v) for v in d.FrameTimeVector] == [float(s.FrameTimeVector[k]) for k in kept],
      np.array_equal(d.pixel_array, s.pixel_array[kept]))
)", input, out});
        EXPECT_EQ(read.out, "7 True True True True\n") << input << read.err;
    }
}
