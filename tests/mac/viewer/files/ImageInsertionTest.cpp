// Pictures read for insertion, placed among a file's frames and fitted to its size, and the names the new
// files get.
#include "CDicomFile.h"
#include "ImageInsertion.h"
#include "MCImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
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
    QFile junk(dir.filePath(QStringLiteral("junk.j2k")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    const std::vector<ImageInsertion::Picture> read = ImageInsertion::readPictures(
        {noDot, junk.fileName(), tiff8, dir.filePath(QStringLiteral("missing.png"))});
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
