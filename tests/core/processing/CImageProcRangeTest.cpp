// Every tonal, threshold, fill and two-image operation on every pixel format with headers that do not
// bound the pixels: the full 32-bit range, a narrow range most values lie outside, and a range whose
// maximum lies below its minimum. Each gives a result or null, keeps the unselected pixels, and stays
// clean under the sanitizers.
#include "ProcTestUtil.h"

#include <gtest/gtest.h>

using namespace proctest;

namespace
{
// Second operand for the two-image operations, not owned. The table of operations is built once
// and its lambdas capture nothing, so they reach the current image through this pointer, which the
// range test sets for each format and header.
MCImage* gSecond = nullptr;

struct Op
{
    const char* name;
    std::function<MCImage*(CImageProc&)> run;
    bool selectionBound; // writes only selected pixels inside the rectangle
};

// Built on the first call and shared by both tests. Each entry returns an image that the caller
// must delete, or null.
const std::vector<Op>& Ops()
{
    // Several arguments are extreme or reversed on purpose: thresholds with the lower bound above
    // the upper, such as 30 and 20, and offsets of INT32_MIN and INT32_MAX, where plain int
    // arithmetic on coordinates can overflow.
    static const std::vector<Op> ops = {
        {"AutoLevels", [](CImageProc& p) { return p.AutoLevels(); }, true},
        {"AutoContrast", [](CImageProc& p) { return p.AutoContrast(); }, true},
        {"Invert", [](CImageProc& p) { return p.Invert(); }, true},
        {"Equalize", [](CImageProc& p) { return p.Equalize(); }, true},
        {"EqualizePerChannel", [](CImageProc& p) { return p.EqualizePerChannel(); }, true},
        {"Gamma", [](CImageProc& p) { return p.GammaCorrection(2.2); }, true},
        {"Gamma3", [](CImageProc& p) { return p.GammaCorrection(0.5, 1.5, 3.0); }, true},
        {"BrightnessContrast", [](CImageProc& p) { return p.BrightnessContrast(20, 40, nullptr); }, true},
        {"BrightnessContrastLow", [](CImageProc& p) { return p.BrightnessContrast(-30, -60, nullptr); },
         true},
        {"HueSaturationValue", [](CImageProc& p) { return p.HueSaturationValue(40, 30, -20); }, true},
        {"ModePaletteColor", [](CImageProc& p) { return p.ModePaletteColor(); }, false},
        {"ModeGrayscale", [](CImageProc& p) { return p.ModeGrayscale(); }, false},
        {"ModeRgbColor", [](CImageProc& p) { return p.ModeRgbColor(); }, false},
        {"Discoloration", [](CImageProc& p) { return p.Discoloration(1, -2, 0.5); }, false},
        {"ClearColour", [](CImageProc& p) { return p.Clear(7, 8, 9); }, true},
        {"ClearValue", [](CImageProc& p) { return p.Clear(short(-20000)); }, true},
        {"Clear", [](CImageProc& p) { return p.Clear(); }, true},
        {"Fill", [](CImageProc& p) { return p.Fill(); }, true},
        {"ThresholdClip", [](CImageProc& p) { return p.Threshold(-50, 150, CImageProc::THRESHOLD_CLIP); },
         true},
        {"ThresholdStretch",
         [](CImageProc& p) { return p.Threshold(INT32_MIN, INT32_MAX, CImageProc::THRESHOLD_STRETCH); },
         true},
        {"ThresholdBilevel", [](CImageProc& p) { return p.Threshold(30, 20, CImageProc::THRESHOLD_BILEVEL); },
         true},
        {"ThresholdCompress",
         [](CImageProc& p) { return p.Threshold(INT32_MAX, INT32_MIN, CImageProc::THRESHOLD_COMPRESS); },
         true},
        {"ThresholdGreen",
         [](CImageProc& p) { return p.ThresholdGreen(40, 90, CImageProc::THRESHOLD_STRETCH); }, true},
        // The second image is another of the same format and header.
        {"Subtraction", [](CImageProc& p) { return p.Subtraction(gSecond, 3, -2, false); }, false},
        {"SubtractionFar", [](CImageProc& p) { return p.Subtraction(gSecond, INT32_MIN, INT32_MAX, true); },
         false},
        {"Difference", [](CImageProc& p) { return p.Difference(gSecond); }, false},
    };
    return ops;
}

} // namespace

// Runs the whole table for each pixel format under each of five headers. A null result is
// accepted; a returned image must have the right width and, for selection-bound operations,
// unchanged pixels outside the selection.
TEST(CImageProcRange, EveryOperationCopesWithHeadersThatDoNotBoundThePixels)
{
    const BoundedSelection s;
    const int w = s.w, h = s.h;
    struct Header
    {
        int lo, hi;
    };
    // The first span, INT32_MAX - INT32_MIN, is 4294967295 and does not fit in an int. The fourth
    // gives a negative span of -600, and the last covers 4096 values.
    const Header headers[] = {{INT32_MIN, INT32_MAX}, {0, INT32_MAX}, {100, 200}, {300, -300}, {-1024, 3071}};
    for (Kind k : kAllKinds)
        for (const Header& hd : headers)
        {
            // The seed depends on the format alone, so each header is tried on the same pixels.
            auto image = Random(k, w, h, 7 + unsigned(k));
            // Colour and 8-bit grey images keep the range they were created with; only the wider
            // grey formats take the header under test.
            if (!IsColour(k) && k != Kind::Grey8)
            {
                image->SetMinValue(hd.lo);
                image->SetMaxValue(hd.hi);
            }
            const std::vector<uint8_t> before = Pixels(*image);
            auto second = Random(k, w, h, 70 + unsigned(k));
            second->SetMinValue(image->GetMinValue());
            second->SetMaxValue(image->GetMaxValue());
            // Must be set before the operations run, and second must stay alive until the inner
            // loop ends.
            gSecond = second.get();
            for (const Op& op : Ops())
            {
                // A new processor for each operation, so no state carries over from the one
                // before. The image itself is shared, which is why it is compared with its first
                // bytes after the loop.
                CImageProc proc(image.get(), s.region.get());
                proc.SetRect(s.rect);
                std::unique_ptr<MCImage> result(op.run(proc));
                const std::string what = std::string(op.name) + " " + Name(k) + " " + std::to_string(hd.lo) +
                                         ".." + std::to_string(hd.hi);
                if (!result) continue;
                ASSERT_EQ(result->GetWidth(), unsigned(w)) << what;
                // The remaining operations may write the whole image or change its pixel format,
                // so a comparison with the source bytes would mean nothing.
                if (!op.selectionBound) continue;
                const std::vector<uint8_t> after = Pixels(*result);
                // Checked first, since the next step compares the two buffers as images of the
                // same format.
                ASSERT_EQ(after.size(), before.size()) << what;
                ASSERT_EQ(s.WrittenOutside(k, before, after), "") << what;
            }
            EXPECT_EQ(Pixels(*image), before) << "the source was written";
        }
}

TEST(CImageProcRange, UnhandledDepthsAndMissingSourcesGiveNull)
{
    auto image = Random(Kind::Grey8, 8, 8, 1);
    // Only the header changes. The buffer was made for 8 bits per pixel, so it holds more than the
    // 1-bit header describes.
    image->GetImageHeader()->nBitCount = 1;
    CImageProc one(image.get()), none(nullptr);
    for (const Op& op : Ops())
    {
        // The whole-image conversions leave a depth they do not know as it was.
        std::unique_ptr<MCImage> result(op.run(one));
        // For the other operations any result is accepted here, and the unique_ptr frees it.
        if (op.selectionBound)
        {
            EXPECT_EQ(result, nullptr) << op.name;
        }
        EXPECT_EQ(op.run(none), nullptr) << op.name;
    }
}
