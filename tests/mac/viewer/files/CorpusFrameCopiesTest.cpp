// The commands that make new objects from frames of an open series (Split To Individual DICOM Files,
// Save As DICOM, Save As Zip File, Merge To Single DICOM File), run on files other tools wrote: a frame
// nobody edited keeps its stored values, as pydicom reads them, and its coded bytes where the copy keeps
// its syntax.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "FilesTestSupport.h"
#include "FrameSplitting.h"
#include "ImageSaving.h"
#include "NSMacTestDriver.h"
#include "SeriesMerging.h"
#include "TestSupport.h"
#include "WrittenObjectsCheck.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
const std::string kPeer = QM_SOURCE_DIR "/tests/core/series/written_pixels_peer.py";

// The write tests' own inputs for what the corpus lacks (non-square pixels, native and RLE, among them),
// made once per test program.
const std::string& OwnCases()
{
    static testsupport::TempDir dir;
    static bool made = false;
    if (!made)
    {
        made = true;
        const auto r = testsupport::Run(
            {testsupport::kPython, QM_SOURCE_DIR "/tests/core/series/write_path_cases.py", dir.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    return dir.Path();
}

// A file whose every frame our reader makes an image of; the others are not what these commands are for.
bool Opens(const std::string& path)
{
    CDicomFile header;
    if (!header.ReadFile(CStringA(path.c_str()), false) || !header.GetTag(0x7FE0, 0x0010) ||
        header.m_nFrames <= 0 || header.IsMPEG())
        return false;
    CDicomFile file;
    if (!file.ReadFile(CStringA(path.c_str()), true)) return false;
    for (int i = 0; i < file.m_nFrames; ++i)
        if (!file.GetImage((unsigned)i)) return false;
    return true;
}

// The series as a user has it after looking at every frame.
std::unique_ptr<CDicomSeries> Shown(const QStringList& paths)
{
    auto series = ReadSeries(paths);
    for (unsigned long i = 0; i < series->GetFrameCount(); ++i)
        series->GetImage(i);
    return series;
}

// Frames a manifest compares of `count`: the first two and the last.
std::vector<int> Compared(int count)
{
    std::vector<int> frames{0};
    if (count > 1) frames.push_back(1);
    if (count > 2) frames.push_back(count - 1);
    return frames;
}

// The peer's lines, each "route input status detail"; a failure for each FAIL.
int CheckWithPeer(const std::string& manifestPath, const std::string& manifest)
{
    EXPECT_TRUE(testsupport::WriteWholeFile(manifestPath, manifest));
    const auto run = testsupport::Run({testsupport::kPython, kPeer, manifestPath});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    int compared = 0;
    for (std::string line; std::getline(lines, line); ++compared)
        EXPECT_EQ(line.find("\tFAIL\t"), std::string::npos) << line;
    return compared;
}

} // namespace

TEST(CorpusFrameCopies, SplitSaveAndZipKeepEachUneditedFrameAsStored)
{
    MacHomeScope home;
    QDir().mkpath(home.path() + QStringLiteral("/Documents/Kelmo Data"));
    const std::vector<std::string> files = testsupport::PeerCorpusFiles(OwnCases());
    if (files.empty()) GTEST_SKIP() << "no corpus folder here";
    testsupport::TempDir dir;
    std::string manifest;
    int opened = 0;
    for (size_t n = 0; n < files.size(); ++n)
    {
        const std::string& input = files[n];
        if (!Opens(input)) continue;
        ++opened;
        SCOPED_TRACE(input);
        const QString sub = QString::fromStdString(dir.File(std::to_string(n)));
        QDir().mkpath(sub + "/split");
        auto series = Shown({QString::fromStdString(input)});
        const int count = (int)series->GetFrameCount();
        EXPECT_GT(count, 0);

        const FrameSplitting::Report report = FrameSplitting::splitSeries(series.get(), sub + "/split");
        EXPECT_EQ(report.written, (unsigned long)count);
        EXPECT_TRUE(report.failed.isEmpty());
        for (int k : Compared(count))
            manifest += input + "\tsplit@in:" + std::to_string(k) + "\t" +
                        FrameSplitting::outputPath(sub + "/split", input.c_str(), k).toStdString() + "\n";

        // Save As DICOM and Save As Zip File of the last frame, through their panels.
        series->SetActiveFrame(count - 1);
        NSMacTestDriver driver;
        driver.panelAnswers.push_back(QStringList{sub + "/saved.dcm"});
        driver.panelAnswers.push_back(QStringList{sub + "/frame.zip"});
        ImageSaving::saveAsDICOM(series.get());
        ImageSaving::saveAsZipFile(series.get(), nullptr);
        const std::string unpacked = (sub + "/unpacked").toStdString();
        fs::create_directory(unpacked);
        EXPECT_EQ(UnpackZip((sub + "/frame.zip").toStdString(), unpacked).result, ZipUnpackResult::Unpacked);
        const std::vector<std::string> zipped = testsupport::ListFiles(unpacked, true);
        EXPECT_EQ(zipped.size(), 1u);
        if (zipped.size() != 1) continue;
        const std::string last = std::to_string(count - 1);
        manifest += input + "\tsave@in:" + last + "\t" + (sub + "/saved.dcm").toStdString() + "\n";
        manifest += input + "\tzip@in:" + last + "\t" + zipped[0] + "\n";
    }
    ASSERT_GT(opened, 40);
    const int lines = CheckWithPeer(dir.File("manifest.txt"), manifest);
    EXPECT_EQ(lines, (int)std::count(manifest.begin(), manifest.end(), '\n'));
    writtenobjects::ExpectNoNewVerifierErrors(QString::fromStdString(dir.File("manifest.txt")), manifest);
}

// Two copies of each one-frame file merged into one file: both frames are the file's stored frame.
TEST(CorpusFrameCopies, MergeKeepsTheStoredFramesOfUneditedFiles)
{
    MacHomeScope home;
    const std::vector<std::string> files = testsupport::PeerCorpusFiles(OwnCases());
    if (files.empty()) GTEST_SKIP() << "no corpus folder here";
    testsupport::TempDir dir;
    std::string manifest;
    int merged = 0, refused = 0;
    // MONOCHROME1 (the grey secondary captures take MONOCHROME2 with an IDENTITY shape only), palette
    // colour, colour of 16 and 32 bits, signed samples below 0 in JPEG 2000.
    const std::set<std::string> kNoFrameClass = {"6154", "6247", "6278", "palette_first20_native.dcm",
                                                 "palette_first20_rle.dcm", "SC_rgb_rle_16bit.dcm",
                                                 "SC_rgb_rle_32bit.dcm", "JPEG2000.dcm"};
    for (size_t n = 0; n < files.size(); ++n)
    {
        const std::string& input = files[n];
        if (!Opens(input)) continue;
        CDicomFile header;
        if (!header.ReadFile(CStringA(input.c_str()), false) || header.m_nFrames != 1) continue;
        const int bits = header.m_nBitsAllocated;
        SCOPED_TRACE(input);
        const QString path = QString::fromStdString(input);
        auto series = Shown({path, path});
        SeriesMerging::Refusal refusal = SeriesMerging::Refusal::None;
        std::unique_ptr<CDicomFile> file = SeriesMerging::mergedFile(series.get(), refusal);
        // One-bit frames have no builder: the merge is refused rather than written without its pixels.
        if (bits == 1)
        {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(refusal, SeriesMerging::Refusal::NotConverted);
            continue;
        }
        // Samples no class of several frames holds as stored are refused, with the reason, rather than
        // written as a single-frame class holding two frames.
        const std::string base = fs::path(input).filename().string();
        const bool noClass = kNoFrameClass.count(base) != 0;
        if (noClass)
        {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(refusal, SeriesMerging::Refusal::NoFrameClass);
            EXPECT_NE(SeriesMerging::refusalMessage(refusal).indexOf(QStringLiteral("cannot be merged")), -1);
            ++refused;
        }
        else
        {
            EXPECT_NE(file, nullptr) << (int)refusal;
            const std::string out = dir.File(std::to_string(n) + "-merged.dcm");
            EXPECT_TRUE(file && file->WriteFile(CStringA(out.c_str())));
            if (!file) continue;
            ++merged;
            for (int k : {0, 1})
                manifest += input + "\tmerge@out:" + std::to_string(k) + "\t" + out + "\n";
        }

        // The Merge Selected Series work: two open series of the file, in that order. Palette colour
        // becomes RGB there, by design.
        if (header.IsPaletteColor()) continue;
        auto a = Shown({path}), b = Shown({path});
        std::unique_ptr<CDicomFile> joined = SeriesMerging::mergedSeriesFile({a.get(), b.get()}, refusal);
        if (noClass)
        {
            EXPECT_EQ(joined, nullptr);
            EXPECT_EQ(refusal, SeriesMerging::Refusal::NoFrameClass);
            continue;
        }
        EXPECT_NE(joined, nullptr) << (int)refusal;
        const std::string both = dir.File(std::to_string(n) + "-series.dcm");
        EXPECT_TRUE(joined && joined->WriteFile(CStringA(both.c_str())));
        if (!joined) continue;
        for (int k : {0, 1})
            manifest += input + "\tmerge-series@out:" + std::to_string(k) + "\t" + both + "\n";
        ++merged;
    }
    ASSERT_GT(merged, 40);
    EXPECT_EQ(refused, (int)kNoFrameClass.size());
    const int lines = CheckWithPeer(dir.File("manifest.txt"), manifest);
    EXPECT_EQ(lines, 2 * merged);

    // Nor does dciodvfy find an error the source lacks, but where the merges keep coded bytes the true
    // colour class does not allow (the README's limits).
    const std::string
        jpegColour = "JPEG transfer syntax is required to have PhotometricInterpretation of YBR_FULL422",
        j2kColour = "JPEG 2000 transfer syntax is required to have PhotometricInterpretation of YBR_RCT";
    const std::map<std::string, std::string> remaining = {
        // Colour JPEG frames in RGB or YBR_FULL, JPEG 2000 colour in RGB: their coded bytes are kept.
        {"SC_jpeg_no_color_transform.dcm", jpegColour},
        {"SC_jpeg_no_color_transform_2.dcm", jpegColour},
        {"SC_rgb_dcmtk_+eb+cr.dcm", jpegColour},
        {"SC_rgb_dcmtk_+eb+cy+n1.dcm", jpegColour},
        {"SC_rgb_dcmtk_+eb+cy+n2.dcm", jpegColour},
        {"SC_rgb_dcmtk_+eb+cy+s4.dcm", jpegColour},
        {"SC_rgb_jpeg.dcm", jpegColour},
        {"SC_rgb_jpeg_app14_dcmd.dcm", jpegColour},
        {"SC_rgb_jpeg_dcmtk.dcm", jpegColour},
        {"SC_rgb_jpeg_lossy_gdcm.dcm", jpegColour},
        {"SC_rgb_small_odd_jpeg.dcm", jpegColour},
        {"SC_rgb_gdcm_KY.dcm", j2kColour}};
    const auto verified = testsupport::Run({testsupport::kPython,
                                            QM_SOURCE_DIR "/tests/mac/viewer/files/dciodvfy_new_errors.py",
                                            dir.File("manifest.txt")});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    std::istringstream errors(verified.out);
    for (std::string line; std::getline(errors, line);)
    {
        const size_t tab = line.find('\t'), next = line.find('\t', tab + 1);
        const std::string input = line.substr(tab + 1, next - tab - 1);
        const auto known = remaining.find(fs::path(input).filename().string());
        if (known == remaining.end() || line.find(known->second, next) == std::string::npos)
            ADD_FAILURE() << line;
    }
}

// Several single-frame objects merged into one: the merged object takes a class that holds frames with
// the elements it needs, so dciodvfy finds no error its sources do not have, and the frames are still the
// stored ones. CT, MR and PET images take their legacy converted enhanced classes, with functional groups
// from each frame's file, signed samples below 0 and signed JPEG 2000 streams as they are; a secondary
// image (the selected-series merge makes its frames SECONDARY; MR_small is one) whose samples fit goes
// the multi-frame secondary capture way, as does colour (stored plane by plane: put pixel by pixel;
// YBR_FULL_422 as stored); NM and ultrasound with a frame time keep or take their own multi-frame forms;
// frame vectors a single frame had get a value for each frame; RT Dose keeps its class with the first
// plane and each frame's offset from it, and refuses slices that lie on no one grid; packed 12-bit
// samples take a word each.
TEST(CorpusFrameCopies, MergedCtMrUltrasoundAndColourFilesTakeAMultiFrameClass)
{
    MacHomeScope home;
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "no corpus folder here";
    testsupport::TempDir dir;
    const auto made = testsupport::Run(
        {testsupport::kPython, QM_SOURCE_DIR "/tests/mac/viewer/files/merge_class_cases.py", corpus, dir.Path()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string legacyCT = "1.2.840.10008.5.1.4.1.1.2.2", legacyMR = "1.2.840.10008.5.1.4.1.1.4.4",
                      legacyPET = "1.2.840.10008.5.1.4.1.1.128.1", word = "1.2.840.10008.5.1.4.1.1.7.3",
                      colour = "1.2.840.10008.5.1.4.1.1.7.4", dose = "1.2.840.10008.5.1.4.1.1.481.2";
    // The grid of the three dose slices: the first one's plane, then 5 and 10 along its normal.
    const std::string doseGrid =
        "d.ImagePositionPatient == [189.43125, 199.43125, -761.87] and "
        "d.ImageOrientationPatient == [1, 0, 0, 0, 1, 0] and "
        "d.GridFrameOffsetVector == [0, 5, 10] and d.FrameIncrementPointer == 0x3004000C "
        "and d.DoseGridScaling == 1e-6";
    std::string manifest, dciodvfy;
    // The files of the merged frames (one file three times when `others` is empty), the class of the
    // active series' merge, then of the selected series' merge (empty: both refuse, the frames lying on
    // no one grid), and what else pydicom must find in both.
    const struct
    {
        std::string file, merged, series;
        std::vector<std::string> others = {};
        std::string check = {};
    } cases[] = {
        {corpus + "/CT_small.dcm", legacyCT, word},
        {corpus + "/693_J2KI.dcm", legacyCT, legacyCT},
        {corpus + "/J2K_pixelrep_mismatch.dcm", legacyCT, legacyCT},
        {corpus + "/MR_small.dcm", word, word},
        {corpus + "/MR_small_jp2klossless.dcm", legacyMR, legacyMR},
        {dir.File("pet.dcm"), legacyPET, legacyPET},
        {dir.File("nm.dcm"), "1.2.840.10008.5.1.4.1.1.20", word},
        // A secondary capture of NM frames with the NM vectors of its one frame: one value a frame.
        {corpus + "/JPEG-lossy.dcm", word, word},
        {dir.File("us.dcm"), "1.2.840.10008.5.1.4.1.1.3.1", "1.2.840.10008.5.1.4.1.1.3.1"},
        {dir.File("planar.dcm"), colour, colour},
        {corpus + "/SC_rgb_rle.dcm", colour, colour},
        {corpus + "/SC_rgb_jpeg_dcmd.dcm", colour, colour},
        {corpus + "/SC_ybr_full_422_uncompressed.dcm",
         colour,
         colour,
         {},
         "d.PhotometricInterpretation == 'YBR_FULL_422'"},
        {OwnCases() + "/packed12_odd.dcm", word, word, {}, "d.BitsAllocated == 16 and d.BitsStored == 12"},
        // Native 32-bit samples in implicit VR, big endian and run-length ones: three frames of one plane.
        {corpus + "/rtdose_1frame.dcm",
         dose,
         dose,
         {},
         "d.GridFrameOffsetVector == [0, 0, 0] and d.ImagePositionPatient[2] == -761.87"},
        // Big endian: the pointer written in that byte order.
        {corpus + "/rtdose_expb_1frame.dcm",
         dose,
         dose,
         {},
         "d.GridFrameOffsetVector == [0, 0, 0] and d.FrameIncrementPointer == 0x3004000C"},
        {corpus + "/rtdose_rle_1frame.dcm",
         dose,
         dose,
         {},
         "d.GridFrameOffsetVector == [0, 0, 0] and 'ImageOrientationPatient' in d"},
        {dir.File("dose0.dcm"), dose, dose, {dir.File("dose1.dcm"), dir.File("dose2.dcm")}, doseGrid},
        {dir.File("dose0.dcm"), "", "", {dir.File("dose1.dcm"), dir.File("dose_aside.dcm")}}};
    int mergedCount = 0;
    for (const auto& c : cases)
    {
        const std::vector<std::string> inputs =
            c.others.empty() ? std::vector<std::string>{c.file, c.file, c.file}
                             : std::vector<std::string>{c.file, c.others[0], c.others[1]};
        const std::string name = QFileInfo(QString::fromStdString(inputs.back())).fileName().toStdString();
        SCOPED_TRACE(inputs.back());
        QStringList paths;
        for (const std::string& input : inputs)
            paths << QString::fromStdString(input);
        SeriesMerging::Refusal refusal = SeriesMerging::Refusal::None, seriesRefusal = refusal;
        auto series = Shown(paths);
        std::unique_ptr<CDicomFile> file = SeriesMerging::mergedFile(series.get(), refusal);
        auto a = Shown({paths[0]}), b = Shown({paths[1], paths[2]});
        std::unique_ptr<CDicomFile> joined =
            SeriesMerging::mergedSeriesFile({a.get(), b.get()}, seriesRefusal);
        if (c.merged.empty())
        {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(joined, nullptr);
            EXPECT_EQ(refusal, SeriesMerging::Refusal::NotOneGrid);
            EXPECT_EQ(seriesRefusal, SeriesMerging::Refusal::NotOneGrid);
            EXPECT_EQ(SeriesMerging::refusalMessage(refusal),
                      "The dose frames do not lie on one grid and cannot be merged into one file.");
            continue;
        }
        ASSERT_NE(file, nullptr) << (int)refusal;
        ASSERT_NE(joined, nullptr) << (int)seriesRefusal;
        ++mergedCount;
        const std::string out = dir.File(name + "-merged.dcm");
        const std::string both = dir.File(name + "-series.dcm");
        ASSERT_TRUE(file->WriteFile(CStringA(out.c_str())));
        ASSERT_TRUE(joined->WriteFile(CStringA(both.c_str())));
        for (const auto& [written, sopClass] : {std::pair{out, c.merged}, std::pair{both, c.series}})
        {
            const auto read = testsupport::Run(
                {testsupport::kPython, "-c",
                 "import sys, pydicom; d = pydicom.dcmread(sys.argv[1]); "
                 "print(d.SOPClassUID, d.file_meta.MediaStorageSOPClassUID, d.NumberOfFrames, " +
                     (c.check.empty() ? std::string("True") : c.check) + ")",
                 written});
            EXPECT_EQ(read.out, sopClass + " " + sopClass + " 3 True\n") << written << read.err;
            dciodvfy += inputs[0] + "\tmerge\t" + written + "\n";
        }
        for (int k : {0, 1, 2})
        {
            manifest += inputs[(size_t)k] + "\tmerge@out:" + std::to_string(k) + "\t" + out + "\n";
            manifest += inputs[(size_t)k] + "\tmerge-series@out:" + std::to_string(k) + "\t" + both + "\n";
        }
    }
    EXPECT_EQ(CheckWithPeer(dir.File("manifest.txt"), manifest), 6 * mergedCount);
    writtenobjects::ExpectNoNewVerifierErrors(QString::fromStdString(dir.File("dciodvfy.txt")), dciodvfy);
}

// Split To Individual DICOM Files and Save As DICOM of one frame of objects that keep values once a frame:
// each copy holds its own frame's values (an RT Dose plane's position and one offset, the frame's value
// of each vector the Frame Increment Pointer names, an enhanced object's item of the per-frame groups
// with the shared ones), as pydicom reads them, and dciodvfy finds no error its source lacks.
TEST(CorpusFrameCopies, OneFrameCopiesCarryTheirOwnFramesValues)
{
    MacHomeScope home;
    QDir().mkpath(home.path() + QStringLiteral("/Documents/Kelmo Data"));
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "no corpus folder here";
    testsupport::TempDir dir;
    const std::string cases = QM_SOURCE_DIR "/tests/mac/viewer/files/one_frame_cases.py";
    const auto made = testsupport::Run({testsupport::kPython, cases, "make", corpus, dir.Path()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string manifest;
    for (const std::string& input :
         {corpus + "/rtdose.dcm", corpus + "/rtdose_rle.dcm", corpus + "/rtdose_expb.dcm", dir.File("labels.dcm"),
          dir.File("cine.dcm"), dir.File("nm.dcm"), dir.File("enhanced_mr.dcm")})
    {
        SCOPED_TRACE(input);
        const QString sub = QString::fromStdString(dir.File(QFileInfo(QString::fromStdString(input)).baseName().toStdString()));
        QDir().mkpath(sub + "/split");
        auto series = Shown({QString::fromStdString(input)});
        const int count = (int)series->GetFrameCount();
        ASSERT_GT(count, 2);
        const FrameSplitting::Report report = FrameSplitting::splitSeries(series.get(), sub + "/split");
        EXPECT_EQ(report.written, (unsigned long)count);
        for (int k = 0; k < count; ++k)
            manifest += input + "\tsplit@in:" + std::to_string(k) + "\t" +
                        FrameSplitting::outputPath(sub + "/split", input.c_str(), k).toStdString() + "\n";
        // Save As DICOM of the last frame and of the second, through its panel.
        for (int k : {count - 1, 1})
        {
            series->SetActiveFrame(k);
            NSMacTestDriver driver;
            const QString saved = sub + QStringLiteral("/saved%1.dcm").arg(k);
            driver.panelAnswers.push_back(QStringList{saved});
            ImageSaving::saveAsDICOM(series.get());
            manifest += input + "\tsave@in:" + std::to_string(k) + "\t" + saved.toStdString() + "\n";
        }
    }
    const std::string path = dir.File("manifest.txt");
    ASSERT_TRUE(testsupport::WriteWholeFile(path, manifest));
    const auto run = testsupport::Run({testsupport::kPython, cases, "check", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    int checked = 0;
    for (std::string line; std::getline(lines, line); ++checked)
        EXPECT_EQ(line.find("\tFAIL\t"), std::string::npos) << line;
    EXPECT_EQ(checked, (int)std::count(manifest.begin(), manifest.end(), '\n'));
    writtenobjects::ExpectNoNewVerifierErrors(QString::fromStdString(path), manifest);
}
