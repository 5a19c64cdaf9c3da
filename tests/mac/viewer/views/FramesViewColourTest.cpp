// Colour frames on screen, real pixels offscreen: every sample is drawn as the file stores it.
#include "FramesViewTestSupport.h"
#include "NSUserOptions.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImage>

namespace
{
const QString kPydicomFiles = QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/");
} // namespace

// Stored values 0 to 255 (64, 128, 192 and 255 among them) of pydicom's run-length and JPEG RGB
// files, as pydicom decodes them, are the drawn values wherever the frame is flat around the point
// (scaling blends only across edges).
TEST(FramesViewColour, ColourSamplesAreDrawnAsStored)
{
    for (const char* name : {"SC_rgb_rle.dcm", "SC_rgb_jpeg_dcmd.dcm"})
    {
        SCOPED_TRACE(name);
        const QString path = kPydicomFiles + QString::fromLatin1(name);
        if (!QFileInfo::exists(path)) GTEST_SKIP() << "pydicom's test files are missing";
        const QList<QByteArray> decoded =
            QByteArray::fromStdString(
                RunPython("import sys, pydicom\nd = pydicom.dcmread(sys.argv[1])\n"
                          "print(d.Columns, d.Rows, d.pixel_array.astype('uint8').tobytes().hex())\n",
                          path))
                .split(' ');
        ASSERT_EQ(decoded.size(), 3);
        const int columns = decoded[0].toInt(), rows = decoded[1].toInt();
        const QByteArray stored = QByteArray::fromHex(decoded[2]);
        TestShell shell;
        ASSERT_NE(shell.open(path), nullptr);
        // The corner texts, drawn at a readable size even on this small frame, would cover samples.
        struct NoTexts
        {
            bool kept = bViewAnnotations;
            NoTexts() { bViewAnnotations = false; }
            ~NoTexts() { bViewAnnotations = kept; }
        } noTexts;
        NSViewFrames view;
        LayOut(view, 400, 300);
        const QImage shot = view.grab().toImage();
        const CRect r = view.getTile(0)->GetDestRect();
        ASSERT_EQ(stored.size(), columns * rows * 3);
        ASSERT_GT(r.Width(), 0);
        auto sample = [&](int x, int y, int c) { return (unsigned char)stored[(y * columns + x) * 3 + c]; };
        int compared = 0, wrong = 0;
        std::string first;
        for (int y = 2; y < rows - 2; y += 3)
            for (int x = 2; x < columns - 2; x += 3)
            {
                bool flat = true;
                for (int dy = -2; dy <= 2 && flat; ++dy)
                    for (int dx = -2; dx <= 2 && flat; ++dx)
                        for (int c = 0; c < 3; ++c)
                            flat = flat && sample(x + dx, y + dy, c) == sample(x, y, c);
                if (!flat) continue;
                const int sx = r.left + int((x + 0.5) * r.Width() / columns);
                const int sy = r.top + int((y + 0.5) * r.Height() / rows);
                const QColor drawn = shot.pixelColor(sx, sy);
                ++compared;
                if (drawn.red() != sample(x, y, 0) || drawn.green() != sample(x, y, 1) ||
                    drawn.blue() != sample(x, y, 2))
                {
                    if (!wrong++)
                        first = "at " + std::to_string(x) + "," + std::to_string(y) + " drawn " +
                                drawn.name().toStdString() + ", stored " + std::to_string(sample(x, y, 0)) +
                                " " + std::to_string(sample(x, y, 1)) + " " + std::to_string(sample(x, y, 2));
                }
            }
        EXPECT_GT(compared, 500);
        EXPECT_EQ(wrong, 0) << first;
        shell.document.clear();
    }
}
