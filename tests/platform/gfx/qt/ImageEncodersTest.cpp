/*
 * Saves small bitmaps in each of the four formats and has other programs and Qt's own reader judge
 * the files. An encoder is first looked up by its MIME type, which fills in an id, and that id is
 * then passed to Save with the path. The tests cover the lookup, the size, quality and colours of
 * the written files, and how an existing file is replaced.
 */
#include "ImageEncoders.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// A bitmap with a different colour in each quarter, so a reader that swaps channels or rows shows it.
GfxBitmap Quarters(int w, int h, GfxBitmap::Format format)
{
    GfxBitmap b(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Stepping by the bitmap's own pixel size lets the same code fill the 24-bit and the
            // 32-bit form; the fourth byte of the latter is not set here.
            uint8_t* p = b.Row(y) + x * b.BytesPerPixel();
            p[0] = x < w / 2 ? 200 : 0; // blue on the left
            p[1] = y < h / 2 ? 0 : 180; // green below
            p[2] = 90;                  // red everywhere
        }
    return b;
}

// Returns what the tool printed, without the line end, so it can be compared with a plain string.
// Any exit code but 0 fails the test and shows the tool's error output.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

TEST(ImageEncoders, FindsTheFourFormatsByExactMimeType)
{
    ImageEncoderId id;
    // Only JPEG's place in the list is fixed, at 1; for the others any index from 0 up will do.
    EXPECT_EQ(FindImageEncoder(u"image/jpeg", &id), 1);
    EXPECT_STREQ(id.pszFormat, "jpeg");
    for (const char16_t* mime : {u"image/bmp", u"image/tiff", u"image/png"})
        EXPECT_GE(FindImageEncoder(mime, nullptr), 0);
    ImageEncoderId untouched;
    // The comparison respects case. A failed lookup gives -1 and leaves the id as it was, so its
    // format is still null below.
    EXPECT_EQ(FindImageEncoder(u"image/JPEG", &untouched), -1);
    EXPECT_EQ(FindImageEncoder(u"image/gif", &untouched), -1);
    EXPECT_EQ(untouched.pszFormat, nullptr);
}

TEST(ImageEncoders, WrittenFilesPassTheIndependentReaders)
{
    QTemporaryDir dir;
    // Odd sizes show up errors in row length: 37 pixels of 3 bytes are 111 bytes, not a multiple
    // of four.
    const GfxBitmap b24 = Quarters(37, 21, GfxBitmap::Format::Bgr24);
    const GfxBitmap b32 = Quarters(37, 21, GfxBitmap::Format::Bgrx32);
    for (const char16_t* mime : {u"image/jpeg", u"image/tiff", u"image/png", u"image/bmp"})
        for (const GfxBitmap* b : {&b24, &b32})
        {
            ImageEncoderId id;
            ASSERT_GE(FindImageEncoder(mime, &id), 0);
            // The pixel size is part of the name (x3.png, x4.png), so the two forms do not
            // overwrite each other's file.
            const QString path = dir.filePath(
                QString("x%1.%2").arg(b->BytesPerPixel()).arg(QString::fromLatin1(id.pszFormat)));
            ASSERT_TRUE(ImageEncoders::Save(*b, path.toStdString(), id, 100)) << path.toStdString();
            // ImageMagick reads the size, and for JPEG estimates the quality from the tables.
            EXPECT_EQ(RunTool("identify", {"-format", "%w %h", path}), "37 21");
            // pszFormat is a C string; the std::string makes this a comparison of the text, not of
            // pointers.
            if (id.pszFormat == std::string("jpeg"))
            {
                EXPECT_EQ(RunTool("identify", {"-format", "%Q", path}), "100");
            }
            if (id.pszFormat == std::string("tiff"))
            {
                EXPECT_TRUE(RunTool("tiffinfo", {path}).contains("Image Width: 37"));
            }
            // Colours survive the trip (JPEG within its rounding).
            const QImage back(path);
            // The quarters meet at x = 18 and y = 10, so (3, 3) lies in the upper left with blue
            // 200 and green 0, and (33, 18) in the lower right with blue 0 and green 180.
            const QRgb left = back.pixel(3, 3), right = back.pixel(33, 18);
            EXPECT_NEAR(qBlue(left), 200, 6) << path.toStdString();
            EXPECT_NEAR(qRed(left), 90, 6);
            EXPECT_NEAR(qGreen(right), 180, 6);
            EXPECT_NEAR(qBlue(right), 0, 6);
        }
}

TEST(ImageEncoders, ReplacesThroughARenameAndHonoursTheUmask)
{
    QTemporaryDir dir;
    ImageEncoderId png;
    ASSERT_GE(FindImageEncoder(u"image/png", &png), 0);
    const std::string path = dir.filePath("a.png").toStdString();
    // The umask belongs to the whole process, so it is changed only around this one save.
    const mode_t old = umask(027);
    ASSERT_TRUE(ImageEncoders::Save(Quarters(8, 8, GfxBitmap::Format::Bgr24), path, png));
    umask(old);
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // 0666 without the bits of 027 is 0640: a temporary file's private 0600 must not remain on the
    // result.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    const ino_t first = st.st_ino;
    ASSERT_TRUE(ImageEncoders::Save(Quarters(16, 4, GfxBitmap::Format::Bgr24), path, png));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // A new inode number shows that another file took the name; writing into the old file would
    // have kept the number.
    EXPECT_NE(st.st_ino, first);
    EXPECT_EQ(QImage(QString::fromStdString(path)).width(), 16);
    // A folder that is not there: false, and nothing is left behind.
    EXPECT_FALSE(ImageEncoders::Save(Quarters(8, 8, GfxBitmap::Format::Bgr24),
                                     dir.filePath("no/a.png").toStdString(), png));
    EXPECT_FALSE(ImageEncoders::Save(GfxBitmap(0, 0, GfxBitmap::Format::Bgr24), path, png));
    // Only a.png may remain: neither the two replacements nor the two failed saves leave a
    // temporary file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}
