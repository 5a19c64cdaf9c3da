// Frame pictures through the core's bridge and DicomImage, and the picture conversions of NSUtilities.
#include "CDicomFile.h"
#include "CVPixelBuffer.h"
#include "DicomImage.h"
#include "FrameTIFF.h"
#include "FrontEndServices.h"
#include "MCImage.h"
#include "MacTestSupport.h"
#include "NSImage.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// A 16-bit ramp, 40 x 30, with a window over all of it.
std::unique_ptr<MCImage> Ramp16()
{
    // 40 * 30 samples climb in steps of 3 from 0 to 1199 * 3 = 3597, so the cast to 16 bits loses
    // nothing. The same 3597 feeds the window, with 3597 / 2 = 1798 as the value before it.
    std::vector<uint16_t> v(40 * 30);
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = uint16_t(k * 3);
    auto image = std::make_unique<MCImage>(reinterpret_cast<unsigned char*>(v.data()), 40, 30, 16, false, 0,
                                           int(v.back()), int(v.back() / 2), unsigned(v.back()));
    return image;
}

// Each pixel depends on its place, so a flipped, mirrored or channel-swapped picture no longer
// matches. Keep x below 13 and y below 9: beyond that x * 20 or y * 30 passes 255 and wraps.
QImage Colours(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 20, y * 30, (x * y) % 256));
    return image;
}
} // namespace

TEST(ImageBridge, FramesBecomePicturesOfTheirRenderedPixels)
{
    NSUserOptions options; // installs the bridge
    CDicomFile file;
    auto image = Ramp16();
    void* picture = FillUIImage(&file, image.get(), 0, true, 0xFF, false, false, 0);
    ASSERT_NE(picture, nullptr);
    const NSImage* ns = static_cast<NSImage*>(picture);
    EXPECT_EQ(ns->size(), NSSize(40, 30));

    // The same arguments as for FillUIImage, so both calls render the same frame and the TIFF
    // serves as the reference for the picture.
    unsigned char* tiff = nullptr;
    unsigned long size = 0;
    ASSERT_TRUE(GetTIFFImage(&file, image.get(), 0, true, 0xFF, false, false, 0, tiff, size));
    // Three bytes per pixel in the order red, green, blue, to match the TIFF rows: 40 * 3 = 120
    // bytes each, read from byte 146 on.
    const QImage shown = ns->CGImage().convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ(std::memcmp(shown.constScanLine(y), tiff + 146 + y * 120, 120), 0) << y;
    // The buffer comes back through the reference and belongs to the caller, who releases it with
    // free, not delete.
    std::free(tiff);
    // The pointer is passed by reference and must be null afterwards. From here on ns points to
    // nothing valid, while shown keeps its own pixels.
    DiscardUIImage(picture);
    EXPECT_EQ(picture, nullptr);

    // Black apart from overlays (there are none).
    void* empty = CreateEmptyUIImage(&file, image.get(), 0, false, 0);
    ASSERT_NE(empty, nullptr);
    const QImage black = static_cast<NSImage*>(empty)->CGImage();
    EXPECT_EQ(black.size(), QSize(40, 30));
    EXPECT_EQ(black.pixel(39, 29), qRgb(0, 0, 0));
    DiscardUIImage(empty);

    EXPECT_EQ(FillUIImage(nullptr, image.get(), 0, true, 0, false, false, 0), nullptr);
    EXPECT_EQ(DicomImage::getImage(nullptr), nullptr);
    EXPECT_EQ(DicomImage::getImage_ofFile(0, nullptr), nullptr);
    EXPECT_EQ(DicomImage::getImage_ofSeries(0, nullptr), nullptr);
    // The caller owns the picture that getImage returns.
    std::unique_ptr<NSImage> bare(DicomImage::getImage(image.get()));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->pixelsWide(), 40);
}

TEST(ImageBridge, PicturesEncodeAsJpegAndBitmapsComeBackUpright)
{
    NSImage picture(Colours(7, 5));
    // Qt writes bitmaps bottom-up: a positive height.
    const QByteArray bmp = picture.representationUsingType(NSBitmapImageFileTypeBMP);
    // The height occupies bytes 22 to 25, so the copy below needs at least 26 bytes.
    ASSERT_GT(bmp.size(), 26);
    int32_t height;
    std::memcpy(&height, bmp.constData() + 22, 4);
    EXPECT_EQ(height, 5);
    std::unique_ptr<MCImage> image(NSUtilities::createMCImageFromNSImage(&picture));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetWidth(), 7u);
    ASSERT_EQ(image->GetHeight(), 5u);
    const QImage want = Colours(7, 5);
    // The MCImage rows are packed, 7 * 3 = 21 bytes apart, whereas QImage pads its lines to 24.
    // Hence constScanLine on one side and y * 21 on the other, with only the 21 pixel bytes
    // compared.
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(std::memcmp(image->GetImageBits() + y * 21, want.constScanLine(y), 21), 0) << y;
    EXPECT_EQ(NSUtilities::createMCImageFromNSImage(nullptr), nullptr);
    // Cut to 60 bytes, the bitmap lacks most of its pixel rows and must give null, not a partly
    // filled picture.
    EXPECT_EQ(NSUtilities::createMCImageFromBitmap(bmp.left(60)), nullptr);

    const QByteArray jpeg = picture.representationUsingType(NSBitmapImageFileTypeJPEG, 0.96);
    QBuffer buffer(const_cast<QByteArray*>(&jpeg));
    QImageReader reader(&buffer, "JPEG");
    // JPEG is lossy, so the size is compared and not the pixels.
    EXPECT_EQ(reader.size(), QSize(7, 5));
}

TEST(ImageBridge, PixelBuffersHoldAlphaRedGreenBlue)
{
    NSImage picture(Colours(6, 4));
    std::unique_ptr<CVPixelBuffer> buffer(NSUtilities::pixelBufferFromNSImage(&picture));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->width(), 6u);
    EXPECT_EQ(buffer->height(), 4u);
    // The last pixel, row 3 and column 5, at four bytes each. Going by bytesPerRow keeps this
    // right if rows are padded. Colours gives it red 5 * 20 = 100, green 3 * 30 = 90 and blue 5 *
    // 3 = 15, after an opaque alpha of 255.
    const unsigned char* p = buffer->baseAddress() + 3 * buffer->bytesPerRow() + 5 * 4;
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 100);
    EXPECT_EQ(p[2], 90);
    EXPECT_EQ(p[3], 15);
    NSImage none;
    EXPECT_EQ(NSUtilities::pixelBufferFromNSImage(&none), nullptr);
}
