// The clipboard picture as another program reads it: xclip asks the X server for the image while this
// program, the clipboard's owner, keeps serving the request.
#include "GfxClipboard.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(GfxClipboard, XclipReadsThePictureAtItsSize)
{
    if (QStandardPaths::findExecutable("xclip").isEmpty()) GTEST_SKIP() << "no xclip";
    GfxBitmap bitmap(123, 45, GfxBitmap::Format::Bgr24);
    // Three bytes to a pixel in the order blue, green, red: offset 3 * 20 + 2 is the red of pixel
    // 20 in row 10.
    bitmap.Row(10)[3 * 20 + 2] = 255;
    ASSERT_TRUE(GfxClipboard::SetBitmap(bitmap));

    QProcess xclip;
    QEventLoop loop;
    // The wait has to run the event loop. Blocking on the process would leave its request to this
    // program unanswered, and both would wait for each other.
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    // A process that failed to start never sends finished, so the loop is entered only if it is
    // running.
    if (xclip.state() != QProcess::NotRunning) loop.exec();
    ASSERT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    const QImage read = QImage::fromData(xclip.readAllStandardOutput(), "PNG");
    EXPECT_EQ(read.width(), 123);
    EXPECT_EQ(read.height(), 45);
    EXPECT_EQ(qRed(read.pixel(20, 10)), 255);
    EXPECT_EQ(qRed(read.pixel(21, 10)), 0);
}

TEST(GfxClipboard, HookTakesThePictureAndNullIsRefused)
{
    int nSeen = 0;
    // The hook's result becomes SetBitmap's. The bitmap of width 0 must be refused before the
    // hook, so the count stays at 1.
    GfxClipboard::SetHook([&nSeen](const GfxBitmap& b) { return ++nSeen, b.GetWidth() == 7; });
    EXPECT_TRUE(GfxClipboard::SetBitmap(GfxBitmap(7, 2, GfxBitmap::Format::Bgrx32)));
    EXPECT_FALSE(GfxClipboard::SetBitmap(GfxBitmap(0, 2, GfxBitmap::Format::Bgrx32)));
    // The hook refers to the local counter and must not outlive it.
    GfxClipboard::SetHook({});
    EXPECT_EQ(nSeen, 1);
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
