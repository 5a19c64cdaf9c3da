// The value dialogs' Qt-free logic: numbers read as the dialogs read them, and the pixel module lists.
#include "ImageSizeCalculator.h"
#include "NumberText.h"
#include "PixelModuleChoices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using R = NumberText::Result;

// The limits and the value are 64 bits wide so that one table can cover signed and unsigned 32-bit
// ranges. The value column counts only where the result is Ok.
struct IntegerCase
{
    const char* text;
    int64_t minimum, maximum;
    R result;
    int64_t value;
};

TEST(NumberText, IntegersTakeTheLeadingNumberAndHonourTheirRange)
{
    // Leading spaces and a sign are accepted, and reading ends at the first character that is no
    // digit, so "12abc" gives 12. A sign needs a digit right after it, which is why "-" and "- 4"
    // are no numbers. A number that does not fit its range is told apart from text without one,
    // even when it is too long for 64 bits.
    const IntegerCase cases[] = {
        {"12abc", -32768, 32767, R::Ok, 12},
        {"  -5", -32768, 32767, R::Ok, -5},
        {"+7", 0, 65535, R::Ok, 7},
        {"40000", -32768, 32767, R::OutOfRange, 0},
        {"-1", 0, 4294967295LL, R::OutOfRange, 0},
        {"2147483648", INT32_MIN, INT32_MAX, R::OutOfRange, 0},
        {"-2147483648", INT32_MIN, INT32_MAX, R::Ok, INT32_MIN},
        {"4294967295", 0, 4294967295LL, R::Ok, 4294967295LL},
        {"99999999999999999999999", INT64_MIN, INT64_MAX, R::OutOfRange, 0},
        {"x", 0, 65535, R::NoNumber, 0},
        {"", 0, 65535, R::NoNumber, 0},
        {"-", 0, 65535, R::NoNumber, 0},
        {"- 4", -10, 10, R::NoNumber, 0},
    };
    for (const IntegerCase& c : cases)
    {
        int64_t value = 0;
        EXPECT_EQ(NumberText::ReadInteger(c.text, c.minimum, c.maximum, value), c.result) << c.text;
        if (c.result == R::Ok) { EXPECT_EQ(value, c.value) << c.text; }
    }
}

TEST(NumberText, RealsReadInTheCLocaleAndFitTheirPrecision)
{
    double d = 0;
    // The exponent belongs to the number and the "x" ends it, so the result is 1.5 times 1000.
    EXPECT_EQ(NumberText::ReadReal(" 1.5e3xyz", false, d), R::Ok);
    EXPECT_EQ(d, 1500.0);
    EXPECT_EQ(NumberText::ReadReal("+0.25", true, d), R::Ok);
    // 0.25 has an exact binary form, so it can be compared for equality even after a pass through
    // single precision.
    EXPECT_EQ(d, 0.25);
    EXPECT_EQ(NumberText::ReadReal("-2,5", false, d), R::Ok); // the comma ends the number
    EXPECT_EQ(d, -2.0);
    EXPECT_EQ(NumberText::ReadReal("1e39", false, d), R::Ok);
    // The C library's own conversion takes "nan" and "inf" as numbers, so they must be refused
    // separately.
    for (const char* bad : {"abc", "", "+-1", ".", "nan", "inf"})
        EXPECT_EQ(NumberText::ReadReal(bad, false, d), R::NoNumber) << bad;
    // The flag asks for single precision. 1e39 fits a double but exceeds the largest float, about
    // 3.4e38. Unlike the integer reader, this one reports a number too large as NoNumber.
    EXPECT_EQ(NumberText::ReadReal("1e39", true, d), R::NoNumber);
    EXPECT_EQ(NumberText::ReadReal("1e999", false, d), R::NoNumber);
}

// Fills in the values a dialog would be given and then calls Open, which builds the lists from
// them. Open has to come last, since a member set after it would not be reflected in the lists.
PixelModuleChoices Opened(int allocated, int stored, int high, int samples, const char* photometric,
                          int representation, int planar)
{
    PixelModuleChoices c;
    c.m_nBitsAllocated = allocated;
    c.m_nBitsStored = stored;
    c.m_nHighBit = high;
    c.m_nSamplesPerPixel = samples;
    c.m_strPhotometric = photometric;
    c.m_nPixelRepresentation = representation;
    c.m_nPlanarConfiguration = planar;
    c.Open();
    return c;
}

using Entries = std::vector<std::string>;

TEST(PixelModuleChoices, SixteenBitsStoredTwelve)
{
    PixelModuleChoices c = Opened(16, 12, 11, 1, "MONOCHROME2", 1, 0);
    EXPECT_EQ(c.m_bitsAllocated.Selected(), "16");
    EXPECT_EQ(c.m_bitsStored.entries, (Entries{"16", "12", "10"}));
    EXPECT_EQ(c.m_bitsStored.Selected(), "12");
    // The high bit shown follows from the stored bits, as bits count from 0: 12 stored bits end at
    // bit 11.
    EXPECT_EQ(c.m_nHighBitShown, 11);
    EXPECT_EQ(c.m_samples.entries, Entries{"1"});
    EXPECT_FALSE(c.m_samples.enabled);
    EXPECT_EQ(c.m_pixelRepresentation.entries, Entries{"1"});
    EXPECT_FALSE(c.m_pixelRepresentation.enabled);
    EXPECT_EQ(c.m_planar.Selected(), "Not applicable");
    EXPECT_FALSE(c.m_bTranslatePlanar);
    // The listed entry ends in a space, which brings the 11 letters to the even length DICOM asks
    // of a value. YBR_FULL_422 and CMYK are even already and carry none.
    EXPECT_EQ(c.m_photometric.Selected(), "MONOCHROME2 ");

    // Down to 8 bits: one stored width, disabled; the colour choices open up.
    c.m_bitsAllocated.selection = 2;
    c.BitsAllocatedChanged();
    EXPECT_EQ(c.m_bitsStored.entries, Entries{"8"});
    EXPECT_FALSE(c.m_bitsStored.enabled);
    EXPECT_EQ(c.m_nHighBitShown, 7);
    EXPECT_EQ(c.m_samples.entries, (Entries{"1", "3", "4"}));
    EXPECT_TRUE(c.m_samples.enabled);
    // The representation passed in was 1, but with 8 bits allocated only 0 is offered, and that is
    // what Accept returns.
    EXPECT_EQ(c.m_pixelRepresentation.entries, Entries{"0"});
    EXPECT_TRUE(c.m_bTranslatePlanar);
    // Accept carries the choices back into the members that held the passed values, so these are
    // checked only after it.
    c.Accept();
    EXPECT_EQ(c.m_nBitsAllocated, 8);
    EXPECT_EQ(c.m_nBitsStored, 8);
    EXPECT_EQ(c.m_nHighBit, 7);
    EXPECT_EQ(c.m_nPixelRepresentation, 0);
}

TEST(PixelModuleChoices, ColourAndPaletteSelections)
{
    PixelModuleChoices ybr = Opened(8, 8, 7, 3, "YBR_FULL_422", 0, 1);
    EXPECT_EQ(ybr.m_samples.Selected(), "3");
    EXPECT_EQ(ybr.m_planar.Selected(), "Color by plane");
    EXPECT_EQ(ybr.m_photometric.Selected(), "YBR_FULL_422");

    // Three samples chosen for a one-sample image start at colour by pixel, RGB.
    PixelModuleChoices grey = Opened(8, 8, 7, 1, "MONOCHROME1", 0, 0);
    EXPECT_EQ(grey.m_photometric.Selected(), "MONOCHROME1 ");
    // Index 1 of the entries 1, 3, 4 means three samples.
    grey.m_samples.selection = 1;
    grey.SamplesChanged();
    EXPECT_EQ(grey.m_planar.Selected(), "Color by pixel");
    EXPECT_TRUE(grey.m_planar.enabled);
    EXPECT_EQ(grey.m_photometric.Selected(), "RGB ");
    grey.Accept();
    EXPECT_EQ(grey.m_nSamplesPerPixel, 3);
    EXPECT_EQ(grey.m_strPhotometric, "RGB ");
    EXPECT_EQ(grey.m_nPlanarConfiguration, 0);

    // The trailing space of the listed entry comes back with the value.
    PixelModuleChoices mono = Opened(16, 16, 15, 1, "MONOCHROME1", 0, 0);
    mono.Accept();
    EXPECT_EQ(mono.m_strPhotometric, "MONOCHROME1 ");
    EXPECT_EQ(Opened(8, 8, 7, 1, "PALETTE COLOR", 0, 0).m_photometric.Selected(), "PALETTE COLOR ");
    EXPECT_EQ(Opened(8, 8, 7, 4, "CMYK", 0, 0).m_photometric.Selected(), "CMYK");
}

TEST(PixelModuleChoices, BitsStoredDrivesHighBitAndOddValuesStayUnchosen)
{
    PixelModuleChoices c = Opened(16, 16, 15, 1, "MONOCHROME2", 0, 0);
    // Index 2 of 16, 12, 10 is ten stored bits, which moves the high bit to 9. Here the stored
    // value is already updated by the change itself, before any Accept.
    c.m_bitsStored.selection = 2;
    c.BitsStoredChanged();
    EXPECT_EQ(c.m_nBitsStored, 10);
    EXPECT_EQ(c.m_nHighBitShown, 9);
    c.m_bitsAllocated.selection = 1; // 12: ten bits stored stay chosen
    c.BitsAllocatedChanged();
    EXPECT_EQ(c.m_bitsStored.entries, (Entries{"12", "10"}));
    EXPECT_EQ(c.m_bitsStored.Selected(), "10");

    // 32 bits allocated: no Bits Allocated entry; the other lists are built as for 8 and OK reads 0.
    PixelModuleChoices wide = Opened(32, 32, 31, 1, "MONOCHROME2", 0, 0);
    // -1 stands for no selection, since 32 is not among the entries.
    EXPECT_EQ(wide.m_bitsAllocated.selection, -1);
    EXPECT_EQ(wide.m_bitsStored.entries, Entries{"8"});
    EXPECT_FALSE(wide.m_bitsStored.enabled);
    wide.Accept();
    EXPECT_EQ(wide.m_nBitsAllocated, 0);

    // A pixel representation of 2 under 16 bits leaves its list empty; the value stays as passed.
    PixelModuleChoices odd = Opened(16, 16, 15, 1, "MONOCHROME2", 2, 0);
    EXPECT_TRUE(odd.m_pixelRepresentation.entries.empty());
    odd.Accept();
    EXPECT_EQ(odd.m_nPixelRepresentation, 2);
}
} // namespace

namespace
{
// The size set before Open is the 100 percent that later changes are measured against, so Open
// must run before a new size is entered.
ImageSizeCalculator Opened(unsigned width, unsigned height)
{
    ImageSizeCalculator c;
    c.m_nNewWidth = width;
    c.m_nNewHeight = height;
    c.Open();
    return c;
}

TEST(ImageSizeCalculator, ProportionsPercentagesAndRounding)
{
    ImageSizeCalculator c = Opened(512, 256);
    EXPECT_EQ(c.m_nWidthPercent, 100u);
    // 256 of 512 is 50 percent. With the proportions kept, the height follows to 128 and its
    // percentage to 50.
    c.m_nNewWidth = 256;
    c.WidthChanged();
    EXPECT_EQ(c.m_nWidthPercent, 50u);
    EXPECT_EQ(c.m_nNewHeight, 128u);
    EXPECT_EQ(c.m_nHeightPercent, 50u);

    // Starts afresh so that the percentages again refer to 512 by 256.
    c = Opened(512, 256);
    c.m_nHeightPercent = 33; // 256 x 33 / 100 = 84.48
    c.HeightPercentChanged();
    EXPECT_EQ(c.m_nNewHeight, 84u);
    EXPECT_EQ(c.m_nWidthPercent, 33u);
    // The width is exactly twice the rounded height of 84, the ratio of the starting size; 33
    // percent of 512 taken alone would be 168.96.
    EXPECT_EQ(c.m_nNewWidth, 168u);
    EXPECT_TRUE(c.IsChanged());

    c = Opened(512, 256);
    // With the constraint off the height and its percentage stay put. 100 of 512 is 19.53 percent,
    // which rounds to 20.
    c.m_bConstrain = 0;
    c.m_nNewWidth = 100;
    c.WidthChanged();
    EXPECT_EQ(c.m_nWidthPercent, 20u);
    EXPECT_EQ(c.m_nNewHeight, 256u);
    EXPECT_EQ(c.m_nHeightPercent, 100u);

    // The arrows step by one and stop at 0; a huge percentage stays within 32 bits.
    unsigned n = 0;
    // A positive step lowers the number and a negative one raises it. At 0 the step has no effect,
    // where unsigned arithmetic would wrap to 4294967295.
    ImageSizeCalculator::Step(n, 1);
    EXPECT_EQ(n, 0u);
    ImageSizeCalculator::Step(n, -1);
    EXPECT_EQ(n, 1u);
    // Converting a double outside the range of the target type is undefined, so the value has to
    // be limited to the largest 32-bit number first.
    EXPECT_EQ(ImageSizeCalculator::Round(1e12), 4294967295u);
    // A base of 0 gives 0 percent instead of a division by zero.
    EXPECT_EQ(ImageSizeCalculator::PercentOf(5, 0), 0u);
    c = Opened(1, 1);
    // From a height of 1 this is 400000000000 percent, too large for 32 bits. The width must still
    // come out right, so it cannot be derived from the limited percentage, which would give about
    // 42949673.
    c.m_nNewHeight = 4000000000u;
    c.HeightChanged();
    EXPECT_EQ(c.m_nNewWidth, 4000000000u);
}

TEST(ImageSizeCalculator, MemoryInDecimalKilobytes)
{
    ImageSizeCalculator c = Opened(512, 512);
    // 512 x 512 pixels of 2 bytes are 524288 bytes. Divided by 1000 that gives 524.288; dividing
    // by 1024 would give 512.
    c.m_dBytesPerPixel = 2.0;
    EXPECT_EQ(c.SizeText("Current Size:", 512, 512), "Current Size: 524.288 KB");
}
} // namespace
