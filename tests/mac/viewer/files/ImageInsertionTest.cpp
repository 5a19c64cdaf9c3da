// Pictures read for insertion, placed among a file's frames and fitted to its size, and the names the new
// files get.
#include "CDicom.h"
#include "CDicomFile.h"
#include "FilesTestSupport.h"
#include "ImageInsertion.h"
#include "MCImage.h"
#include "TestSupport.h"
#include "WrittenObjectsCheck.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The first and the number of rows (or columns) of a 16-bit image that hold a non-zero sample.
std::pair<int, int> LitLines(const MCImage& image, bool rows)
{
    const unsigned w = image.GetWidth(), h = image.GetHeight();
    const auto* bits = reinterpret_cast<const uint16_t*>(image.GetImageBits());
    int first = -1, lit = 0;
    for (unsigned a = 0; a < (rows ? h : w); ++a)
    {
        bool any = false;
        for (unsigned b = 0; b < (rows ? w : h) && !any; ++b)
            any = bits[rows ? size_t(a) * w + b : size_t(b) * w + a] != 0;
        if (any && first < 0) first = int(a);
        lit += any;
    }
    return {first, lit};
}

QString SavePicture(const QString& path, int width, int height, const char* format = nullptr)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(200, 120, 60));
    EXPECT_TRUE(picture.save(path, format));
    return path;
}
} // namespace

TEST(ImageInsertion, PicturesGoBeforeOrAfterTheFirstActiveOrLastFrame)
{
    // Stand-ins for images: only their order matters.
    std::vector<MCImage*> frames(5);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = reinterpret_cast<MCImage*>(0x100 + i);
    const std::vector<MCImage*> pictures = {reinterpret_cast<MCImage*>(0x200),
                                            reinterpret_cast<MCImage*>(0x201)};
    const auto order = [&](long position, unsigned long active)
    {
        std::vector<int> out;
        for (MCImage* image : ImageInsertion::frameOrder(frames, pictures, position, active))
            out.push_back(int(reinterpret_cast<uintptr_t>(image)) - 0x100);
        return out;
    };
    // Pictures are 256 and 257 past the frames' base.
    EXPECT_EQ(order(0, 2), (std::vector<int>{256, 257, 0, 1, 2, 3, 4}));
    EXPECT_EQ(order(1, 2), (std::vector<int>{0, 1, 256, 257, 2, 3, 4}));
    EXPECT_EQ(order(2, 2), (std::vector<int>{0, 1, 2, 256, 257, 3, 4}));
    EXPECT_EQ(order(3, 2), (std::vector<int>{0, 1, 2, 3, 4, 256, 257}));
    // A one-frame file: before the first is before the current, after the current is after the last.
    frames.resize(1);
    EXPECT_EQ(order(0, 0), order(1, 0));
    EXPECT_EQ(order(2, 0), order(3, 0));
    EXPECT_EQ(order(2, 0), (std::vector<int>{0, 256, 257}));
}

TEST(ImageInsertion, PicturesFitTheFramesOfTheFileKeepingTheirProportions)
{
    QTemporaryDir dir;
    std::vector<uint16_t> zero(512 * 512, 0);
    const MCImage frame(reinterpret_cast<unsigned char*>(zero.data()), 512, 512, 16, false, 0, 4095, 2048,
                        4096);
    const struct
    {
        int width, height;
        bool rows; // which lines to count
        int lit;
    } cases[] = {{300, 200, true, 341}, {100, 400, false, 128}};
    for (const auto& c : cases)
    {
        ImageInsertion::Picture picture = ImageInsertion::readPicture(
            SavePicture(dir.filePath(QStringLiteral("p%1.png").arg(c.width)), c.width, c.height));
        ASSERT_TRUE(picture.image) << c.width;
        EXPECT_EQ(picture.image->GetImageBitCount(), 24);
        CDicomFile::FitImageTo(picture.image.get(), frame);
        EXPECT_EQ(picture.image->GetImageBitCount(), 16);
        EXPECT_EQ(picture.image->GetWidth(), 512u);
        EXPECT_EQ(picture.image->GetHeight(), 512u);
        // Centred on the canvas: as many blank lines before the picture as after it, give or take one;
        // across it the picture fills the whole frame.
        const auto [first, lit] = LitLines(*picture.image, c.rows);
        EXPECT_EQ(lit, c.lit) << c.width;
        EXPECT_LE(std::abs(2 * first + lit - 512), 1) << c.width;
        EXPECT_EQ(LitLines(*picture.image, !c.rows), std::pair(0, 512)) << c.width;
    }
}

TEST(ImageInsertion, ReadersByExtensionThenThePlatformsLoader)
{
    QTemporaryDir dir;
    // A path whose only dot is in its folder's name, and an 8-bit TIFF: both read by the platform's loader.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("my.folder")));
    const QString noDot = SavePicture(dir.filePath(QStringLiteral("my.folder/picture")), 6, 4, "PNG");
    const QString tiff8 = SavePicture(dir.filePath(QStringLiteral("eight.TIF")), 6, 4, "TIFF");
    const QString junk = dir.filePath(QStringLiteral("junk.j2k"));
    ASSERT_TRUE(WriteFileBytes(junk, "not a picture"));
    const std::vector<ImageInsertion::Picture> read =
        ImageInsertion::readPictures({noDot, junk, tiff8, dir.filePath(QStringLiteral("missing.png"))});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].path, noDot);
    EXPECT_EQ(read[1].path, tiff8);
    for (const ImageInsertion::Picture& p : read)
    {
        EXPECT_EQ(p.image->GetImageBitCount(), 24);
        EXPECT_EQ(p.image->GetWidth(), 6u);
        EXPECT_EQ(p.centre, ImageInsertion::kAbsent);
        EXPECT_EQ(p.intercept, ImageInsertion::kAbsent);
    }
}

TEST(ImageInsertion, NewFilesAreNamedAfterThePictureAndNeverReplaceAFile)
{
    const struct
    {
        const char* path;
        const char* stem;
    } stems[] = {{"/data/scan.01.png", "scan"},
                 {"/data/.hidden.png", ".hidden.png"},
                 {"/data/my.folder/picture", "picture"}};
    for (const auto& s : stems)
        EXPECT_EQ(ImageInsertion::pictureStem(QString::fromUtf8(s.path)), QString::fromUtf8(s.stem))
            << s.path;

    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("scan.dcm")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    std::set<std::string> taken;
    EXPECT_EQ(ImageInsertion::freePath(dir.path(), QStringLiteral("scan"), taken),
              dir.filePath(QStringLiteral("scan-2.dcm")));
    EXPECT_EQ(ImageInsertion::freePath(dir.path() + u'/', QStringLiteral("scan"), taken),
              dir.filePath(QStringLiteral("scan-3.dcm")));
    EXPECT_EQ(ImageInsertion::freePath(dir.path(), QStringLiteral("other"), taken),
              dir.filePath(QStringLiteral("other.dcm")));
}

namespace
{
// A picture with a gradient, so that nothing of it is one flat value.
QString SaveGradient(const QString& path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(4 * x % 256, 3 * y % 256, (x + y) % 256));
    EXPECT_TRUE(picture.save(path));
    return path;
}
} // namespace

// Pictures inserted as the Insert Images commands do it, through ImageInsertion, beside files other
// tools wrote: new files of the file's series, of a new series of its study and of a new study of its
// patient, and the file itself with the picture as a frame more (its class then one that holds frames,
// its own frame's values as stored). dciodvfy reports no error in an
// output that the file it joins lacks; every new object keeps the patient the file names, and those of
// its series its study and series, as pydicom reads them.
TEST(ImageInsertion, InsertedPicturesAddNoVerifierErrorToTheFileTheyJoin)
{
    MacHomeScope home;
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty() || !writtenobjects::HaveVerifier()) GTEST_SKIP() << "no corpus or dciodvfy here";
    testsupport::TempDir dir;
    const QString folder = QString::fromStdString(dir.Path());
    const QStringList pictures = {SaveGradient(dir.File("colour.png").c_str(), 48, 40),
                                  SavePicture(QString::fromStdString(dir.File("flat.jpg")), 30, 20)};
    using Scope = ImageInsertion::Scope;
    std::string manifest, values;
    int n = 0;
    // JPEG-lossy.dcm: a secondary capture that says it has one frame, which does not make its class one
    // of several.
    for (const char* name : {"CT_small.dcm", "MR_small.dcm", "SC_rgb_rle.dcm", "JPEG-lossy.dcm"})
    {
        const std::string source = corpus + "/" + name;
        for (const auto& [route, scope] : {std::pair{"insert to series", Scope::Series},
                                           std::pair{"insert as new series", Scope::Study},
                                           std::pair{"insert as new study", Scope::Patient}})
        {
            SCOPED_TRACE(std::string(name) + ": " + route);
            CDicomFile joined;
            ASSERT_TRUE(joined.ReadFile(CStringA(source.c_str()), true));
            std::vector<ImageInsertion::Picture> read = ImageInsertion::readPictures(pictures);
            ASSERT_EQ(read.size(), 2u);
            const bool series = scope == Scope::Series;
            const CStringA study = series ? joined.GetStudyInstanceUID() : ImageInsertion::newUID(CDicom::m_strStudyUIDRoot);
            const CStringA seriesUID =
                series ? joined.GetSeriesInstanceUID() : ImageInsertion::newUID(CDicom::m_strSeriesUIDRoot);
            std::set<std::string> taken;
            for (ImageInsertion::Picture& picture : read)
            {
                const CStringA sop = ImageInsertion::newUID(CDicom::m_strSOPInstanceUIDRoot);
                const QString path = ImageInsertion::freePath(folder, QStringLiteral("new%1").arg(n++), taken);
                std::unique_ptr<CDicomFile> file =
                    ImageInsertion::newFile(CStringA(path.toUtf8().constData()), sop, study, seriesUID, picture);
                ASSERT_TRUE(file);
                ImageInsertion::copyElements(*file, joined, scope);
                if (series) file->ChangeImageNumber(joined.GetInstanceNumber() + n);
                ImageInsertion::addValues(*file, picture);
                ASSERT_TRUE(file->RefreshImages() && file->WriteFile(CStringA(path.toUtf8().constData())));
                manifest += writtenobjects::Line(source, route, path.toStdString());
            }
        }
        // The file itself, the picture fitted to its frames and put after the last one.
        SCOPED_TRACE(std::string(name) + ": insert to file");
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(source.c_str()), true));
        std::vector<ImageInsertion::Picture> read = ImageInsertion::readPictures({pictures[0]});
        ASSERT_EQ(read.size(), 1u);
        MCImage* model = file.GetImage(0);
        ASSERT_TRUE(model);
        CDicomFile::FitImageTo(read[0].image.get(), *model);
        std::vector<MCImage*> copies;
        for (int f = 0; f < file.m_nFrames; ++f)
            copies.push_back(new MCImage(file.GetImage(unsigned(f))));
        std::vector<MCImage*> order = ImageInsertion::frameOrder(copies, {read[0].image.release()}, 3, 0);
        ImageInsertion::setFrames(file, order);
        EXPECT_EQ(file.m_nFrames, 2);
        const std::string out = dir.File(std::string(name) + "-with-picture.dcm");
        ASSERT_TRUE(file.WriteFile(CStringA(out.c_str())));
        manifest += writtenobjects::Line(source, "insert to file", out);
    }
    writtenobjects::ExpectNoNewVerifierErrors(QString::fromStdString(dir.File("manifest.txt")), manifest);
    const char* script = R"(
import os, subprocess, sys, tempfile, pydicom
def frames_of(path):
    # JPEG of 12 bits is beyond pydicom's decoders here: DCMTK's decompressed copy stands in.
    try:
        return pydicom.dcmread(path).pixel_array
    except NotImplementedError:
        with tempfile.TemporaryDirectory() as tmp:
            plain = os.path.join(tmp, 'plain.dcm')
            subprocess.run(['dcmdjpeg', path, plain], check=True, capture_output=True)
            return pydicom.dcmread(plain).pixel_array
for line in open(sys.argv[1]).read().splitlines():
    source, route, out, _ = line.split('\t')
    a, b = pydicom.dcmread(source), pydicom.dcmread(out)
    kept = ['PatientName', 'PatientID', 'PatientBirthDate', 'PatientSex']
    if route in ('insert to series', 'insert to file'):
        kept += ['StudyInstanceUID', 'SeriesInstanceUID']
    else:
        if b.StudyInstanceUID == a.StudyInstanceUID and route == 'insert as new study':
            print(route, source, 'keeps the study')
        if b.SeriesInstanceUID == a.SeriesInstanceUID:
            print(route, source, 'keeps the series')
    for k in kept:
        if k in a and str(a.get(k)) != str(b.get(k)):
            print(route, source, k, a.get(k), b.get(k))
    # The file's own frame keeps its stored values beside the picture.
    if route == 'insert to file':
        frames = frames_of(out)
        if int(b.get('NumberOfFrames', 1)) != 2 or frames.shape[0] != 2 or not (frames[0] == frames_of(source)).all():
            print(route, source, 'frames', b.get('NumberOfFrames'), frames.shape)
)";
    const auto r = testsupport::Run({testsupport::kPython, "-c", script, dir.File("manifest.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

// A file of a single-frame class whose samples no class of several frames holds as stored (RGB of 16
// bits) takes no frame more: the file stays as it was, the frames stay the caller's, and the message
// says why.
TEST(ImageInsertion, AFileNoMultiFrameClassHoldsTakesNoFrame)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "no corpus here";
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA((corpus + "/SC_rgb_rle_16bit.dcm").c_str()), true));
    ASSERT_NE(file.GetImage(0), nullptr);
    std::vector<MCImage*> order{new MCImage(file.GetImage(0)), new MCImage(file.GetImage(0))};
    EXPECT_FALSE(ImageInsertion::setFrames(file, order));
    EXPECT_EQ(file.m_nFrames, 1);
    EXPECT_EQ(file.GetTag(0x0028, 0x0008), nullptr);
    CStringA sopClass = file.GetTag(0x0008, 0x0016)->GetAsciiString();
    sopClass.Trim();
    EXPECT_EQ(std::string(sopClass.GetString()), "1.2.840.10008.5.1.4.1.1.7");
    for (MCImage* image : order)
        delete image;
    EXPECT_NE(ImageInsertion::noFrameClassMessage().indexOf(QStringLiteral("cannot be inserted")), -1);
}
