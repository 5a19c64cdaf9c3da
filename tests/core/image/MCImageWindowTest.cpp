#include "ImageTestUtil.h"
#include "MCImage.h"
#include "MCRegion.h"

#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace imagetest;

TEST(MCImageWindow, LimitsAndCalculatedWindow)
{
    std::unique_ptr<MCImage> ct(Make16({-1024, 3071}, true, -1024, 3071, 0, 0));
    EXPECT_EQ(ct->GetMaxWindowWidth(), 8191);
    EXPECT_EQ(ct->GetMinWindowWidth(), 1);
    EXPECT_EQ(ct->GetMinWindowCenter(), -1024);
    EXPECT_EQ(ct->GetMaxWindowCenter(), 3071);

    std::unique_ptr<MCImage> twelve(Make16({0, 4095}, false, 0, 0, 0, 0));
    twelve->CalculateWindow();
    EXPECT_EQ(twelve->GetWindowCenter(), 2048);
    EXPECT_EQ(twelve->GetWindowWidth(), 4096u);
    std::unique_ptr<MCImage> eight(MCImage::CreateEmptyImage(2, 2, 8, 0));
    eight->SetWindow(5, 6);
    eight->CalculateWindow();
    EXPECT_EQ(eight->GetWindowCenter(), 128);
    EXPECT_EQ(eight->GetWindowWidth(), 256u);

    // Extreme 32-bit ranges do not overflow the limits.
    unsigned int v[] = {0x80000000u, 0x7FFFFFFFu};
    MCImage full(v, 2, 1, true, INT_MIN, INT_MAX, 0, 0);
    EXPECT_EQ(full.GetMaxWindowWidth(), INT_MAX);
}

TEST(MCImageWindow, ApplyWindowOnBytes)
{
    struct Case
    {
        int centre;
        unsigned width;
        std::vector<uint8_t> in, out;
    } cases[] = {
        {127, 64, {0, 96, 128, 160, 255}, {0, 0, 128, 255, 255}},
        {127, 0, {127, 128, 129, 200}, {0, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        MCImage image(const_cast<uint8_t*>(c.in.data()), unsigned(c.in.size()), 1, 8, false, 0, 255, c.centre,
                      c.width);
        image.ApplyWindow();
        EXPECT_EQ(Bits(image, c.in.size()), c.out) << "width " << c.width;
    }

    // Palette colour images are not windowed.
    std::unique_ptr<MCImage> pal(MCImage::CreateEmptyImage(2, 1, 8, 0));
    pal->GetImagePalette()[0] = tagINVRGBQUAD{1, 2, 3, 0};
    pal->SetWindow(127, 2);
    pal->GetImageBits()[1] = 200;
    pal->ApplyWindow();
    EXPECT_EQ(pal->GetImageBits()[1], 200);
    short idx[] = {0, 1};
    uint8_t r[] = {1, 2}, g[] = {3, 4}, b[] = {5, 6};
    MCImage pal16(idx, 2, 1, false, 2, r, g, b);
    pal16.SetWindow(0, 1);
    pal16.ApplyWindow();
    EXPECT_EQ(Bits(pal16, 4), Words({0, 1}));
}

TEST(MCImageWindow, ApplyWindowOnValuesClampsStaleRanges)
{
    // Range 0..1000 in the header, but pixels outside it: they are clamped into the range.
    std::unique_ptr<MCImage> image(Make16({-50, 0, 500, 1000, 30000}, true, 0, 1000, 500, 1000));
    image->ApplyWindow();
    // Bounds low = 1, high = 1000; the range 0..1000 maps onto them.
    EXPECT_EQ(Bits(*image, 10), Words({1, 1, 501, 1000, 1000}));

    // A 32-bit range over the whole signed space is windowed without a table of that size.
    unsigned int v[] = {0x80000000u, 0u, 0x7FFFFFFFu};
    MCImage wide(v, 3, 1, true, INT_MIN, INT_MAX, 0, 0);
    wide.ApplyWindow();
    const unsigned char* p = wide.GetImageBits();
    int32_t out[3];
    std::memcpy(out, p, 12);
    // The object's window (0, 0) gives the bounds 1 and 2.
    EXPECT_EQ(out[0], 1);
    EXPECT_GE(out[1], 1);
    EXPECT_LE(out[1], 2);
    EXPECT_EQ(out[2], 2);

    // A maximum below the minimum leaves the pixels alone.
    std::unique_ptr<MCImage> empty(Make16({3, 4}, true, 10, 5, 0, 0));
    empty->ApplyWindow();
    EXPECT_EQ(Bits(*empty, 4), Words({3, 4}));
}

TEST(MCImageWindow, SelectionExtremes)
{
    std::unique_ptr<MCImage> image(Make16({40000, 50000, 60000, 45000}, false, 40000, 60000, 0, 0));
    EXPECT_EQ(image->GetMinValue(static_cast<MCRegion*>(nullptr)), 40000);
    EXPECT_EQ(image->GetMaxValue(static_cast<MCRegion*>(nullptr)), 60000);

    MCRegion region(4, 1);
    EXPECT_EQ(image->GetMinValue(&region), 40000); // nothing selected: the whole image
    const uint8_t mask[] = {0, 255, 0, 255};
    region.NewColorPicker(mask);
    EXPECT_EQ(image->GetMinValue(&region), 45000);
    EXPECT_EQ(image->GetMaxValue(&region), 50000);

    // A selection that covers none of the image's pixels.
    MCRegion outside(8, 8);
    std::vector<uint8_t> far(64, 0);
    far[63] = 255;
    outside.NewColorPicker(far.data());
    EXPECT_EQ(image->GetMinValue(&outside), 32767);
    EXPECT_EQ(image->GetMaxValue(&outside), -32768);

    std::unique_ptr<MCImage> colour(Make24({255, 0, 0, 0, 0, 255}, 2, 1));
    EXPECT_EQ(colour->GetMinValue(static_cast<MCRegion*>(nullptr)), 29);
    EXPECT_EQ(colour->GetMaxValue(static_cast<MCRegion*>(nullptr)), 76);
    MCImage none;
    EXPECT_EQ(none.GetMinValue(static_cast<MCRegion*>(nullptr)), 0);
}

// Images are built and windowed on many threads at once; the first constructions race for the
// grey table, which must come out whole.
TEST(MCImageWindow, ThreadsBuildAndWindowImagesIndependently)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [t, &failures]
            {
                for (int round = 0; round < 20; ++round)
                {
                    std::vector<short> v(64 * 64);
                    for (size_t k = 0; k < v.size(); ++k)
                        v[k] = short((k * (t + 1)) % 4096);
                    MCImage image(v.data(), false, 64, 64, 0, 0, 2048, 4096);
                    image.CalculateMinMaxValues();
                    image.ApplyWindow();
                    MCImage copy(&image);
                    if (!copy.ConvertTo24Bit() || !copy.ConvertToGrayscale()) ++failures[t];
                    if (MCImage::m_Gray[(255 << 16)] != 76 || MCImage::m_Gray[0xFFFFFF] != 255) ++failures[t];
                }
            });
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}
