#include "FontFitting.h"

#include "CAnnotation.h"
#include "FontFitThreads.h"
#include "ITextMeasurer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Every character half an em wide, a line 5/4 em high: the sample is 17 x px wide. Counts its calls.
class EmMeasurer : public ITextMeasurer
{
  public:
    CSize MeasureText(std::u16string_view text, const GfxFont& font) override
    {
        ++calls;
        const int px = font.height < 0 ? -font.height : font.height;
        return CSize(static_cast<int>(text.size()) * px / 2, px * 5 / 4);
    }
    std::atomic<int> calls{0};
};

// Sets the options for one test and puts the defaults back after it.
class FontFitting : public ::testing::Test
{
  protected:
    void SetUp() override { SetFontFitOptions({}); }
    void TearDown() override
    {
        SetFontFitOptions({});
        SetTextMeasurer(nullptr);
    }
    EmMeasurer measurer;
};
} // namespace

TEST_F(FontFitting, SizesFollowTheImageWidth)
{
    struct Case
    {
        int width;
        int annotation, measurement;
    };
    // Factor 40: limit = width x 40 / 100, and the sample is 17 px wide per pixel of size.
    const Case cases[] = {
        {0, 12, 1},         // no image: annotations take 12, measurements fall to 1
        {10, 4, 1},         // limit 4: annotations never below 4, measurements never clamped up
        {512, 12, 12},      // limit 204 (204.8 truncated): 12 x 17 = 204 fits, 13 x 17 = 221 does not
        {6000, 141, 141},   // limit 2400: 141 x 17 = 2397
        {100000, 144, 144}, // the loop never starts above 144
    };
    SetTextMeasurer(&measurer);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(GetAnnotationFontSize(measurer, c.width), c.annotation);
        EXPECT_EQ(FitMeasurementFontSize(measurer, c.width), c.measurement);
        EXPECT_EQ(GetMeasurementFontSize(c.width), c.measurement);
    }
}

TEST_F(FontFitting, OptionsChooseFontAndFactorAndDropRememberedSizes)
{
    FontFitOptions options;
    options.measurement.factor = 80;
    options.measurement.face = u"Arial";
    options.measurement.weight = 700;
    options.measurement.italic = true;
    options.annotation.factor = 5; // outside 12-80: read as 40
    SetFontFitOptions(options);
    EXPECT_EQ(GetFontFitOptions().annotation.factor, 40);
    EXPECT_EQ(FitMeasurementFontSize(measurer, 512), 24); // limit 409: 24 x 17 = 408

    // A remembered size costs no measuring; new options measure again.
    const int before = measurer.calls;
    EXPECT_EQ(FitMeasurementFontSize(measurer, 512), 24);
    EXPECT_EQ(measurer.calls, before);
    options.measurement.factor = 40;
    SetFontFitOptions(options);
    EXPECT_EQ(FitMeasurementFontSize(measurer, 512), 12);
    EXPECT_GT(measurer.calls, before);

    const GfxFont font = FontFitFont(GetFontFitOptions().measurement, 12);
    EXPECT_EQ(font.face, u"Arial");
    EXPECT_EQ(font.height, -12);
    EXPECT_EQ(font.weight, 700);
    EXPECT_TRUE(font.italic);
    EXPECT_EQ(FontFitFont(FontFitStyle{}, 9).weight, 400);
}

TEST_F(FontFitting, EightThreadsGetTheSerialSizes)
{
    std::vector<int> widths;
    for (int w = 0; w < 3000; w += 37)
        widths.push_back(w);
    std::vector<int> expected;
    for (int w : widths)
        expected.push_back(FitFontSize(measurer, FontFitStyle{}, w * 40 / 100));

    const auto fit = [&](int t, std::atomic<int>& wrong)
    {
        for (size_t i = 0; i < widths.size(); ++i)
        {
            const size_t k = (i * 7 + t * 13) % widths.size(); // each thread in its own order
            if (FitMeasurementFontSize(measurer, widths[k]) != std::max(1, expected[k])) ++wrong;
            if (t == 0) SetFontFitOptions({}); // options change while others fit
        }
    };
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(WrongFitsOfEightThreads(fit), 0) << round;
}

TEST_F(FontFitting, TextExtentOfAnnotations)
{
    SetTextMeasurer(&measurer);
    CAnnotation text(_MANNOTATION::TEXT);
    text.CreateText("Hello", nullptr);
    text.SetFontSize(20);
    text.SetImageWidth(512);
    EXPECT_EQ(AnnotationTextExtent(text, "ISO_IR 100"), CSize(50, 25)); // the annotation's own size

    // Latin-1 decodes to one character per byte: the extent counts characters, not UTF-8 bytes.
    text.SetText("Gr\xFC\xDF");
    EXPECT_EQ(AnnotationTextExtent(text, "ISO_IR 100").cx, 40);

    CAnnotation distance(_MANNOTATION::DISTANCE);
    distance.CreateText("12.50 mm", nullptr);
    distance.SetType(_MANNOTATION::DISTANCE);
    distance.SetImageWidth(0);
    distance.SetParentRect(CRect(0, 0, 512, 512)); // no image width: the parent's width sizes the font
    EXPECT_EQ(AnnotationTextExtent(distance, ""), CSize(8 * 6, 15));

    CAnnotation arrow(_MANNOTATION::ARROW);
    arrow.CreateText("label", nullptr);
    arrow.SetType(_MANNOTATION::ARROW);
    EXPECT_EQ(AnnotationTextExtent(arrow, ""), CSize(0, 0));
    CAnnotation empty(_MANNOTATION::TEXT);
    EXPECT_EQ(AnnotationTextExtent(empty, ""), CSize(0, 0));
}
