// Filters and tonal operations over the active frame or the processing range: each runs one CImageProc
// operation per frame within the frame's selection. Also the whole-series colour-model conversions.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MCImage.h"

#include <memory>

namespace
{
// A 3 x 3 kernel centred in the 7 x 7 grid, one kernel, applied alone, no threshold.
struct BuiltInMask
{
    // The arrays are members because the list only points at them: grid, divider and offset have
    // to live exactly as long as the list that is handed on.
    int grid[1][7][7] = {};
    int divider[1];
    int offset[1] = {0};
    tagMASKLIST list{};

    // The list ends up pointing into this very object, so a copy would still point at the arrays
    // of the one it was copied from. The filters below build the mask as a local and capture it by
    // reference for that reason.
    BuiltInMask(const int (&kernel)[3][3], int scale)
    {
        // The shift by 2 puts the kernel's middle, kernel[1][1], at grid[0][3][3], the middle of
        // the 7 x 7 grid. The cells around the 3 x 3 block stay 0 from the initializer and add
        // nothing.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                grid[0][r + 2][c + 2] = kernel[r][c];
        divider[0] = scale;
        list.nMaskSize = 1;
        list.nMaskNum = 1;
        list.nApplyMode = 0;
        list.Mask = grid;
        list.nDivider = divider;
        list.nOffset = offset;
        list.nUseThreshold = 0;
        list.nThreshold = 0;
    }
};
} // namespace

// The simple filters share this shape: RunFilter gets the operation's name and a lambda that calls
// one CImageProc method and returns the resulting image. The lambda may be run for several frames,
// so it holds nothing but parameters and keeps no state from one call to the next.
void CDicomSeries::InvertIntensity()
{
    RunFilter("Invert", [](CImageProc& p) { return p.Invert(); });
}
// Blur, Blur More and Smoothing are one operation at different radii: this gives the same result
// as FilterSmoothing(1), and Blur More the same as FilterSmoothing(2).
void CDicomSeries::FilterBlur()
{
    RunFilter("Blur", [](CImageProc& p) { return p.Blur(1); });
}
void CDicomSeries::FilterBlurMore()
{
    RunFilter("Blur More", [](CImageProc& p) { return p.Blur(2); });
}
void CDicomSeries::FilterGaussianBlur()
{
    RunFilter("Gaussian Blur", [](CImageProc& p) { return p.Gaussian(1.0); });
}
void CDicomSeries::FilterSmoothing(int radius)
{
    RunFilter("Smoothing", [radius](CImageProc& p) { return p.Blur(radius); });
}
void CDicomSeries::FilterLocalAveraging(int radius, int threshold)
{
    RunFilter("Local Averaging", [=](CImageProc& p) { return p.LocalAveraging(radius, threshold); });
}
void CDicomSeries::FilterSharpen()
{
    // The weights add up to the divider, 7 - 4 = 3, so an even area keeps its level: at value 100
    // the sum is 700 - 400 = 300, and 300 / 3 = 100. Whoever changes a weight has to change the
    // divider with it, or the whole picture gets brighter or darker.
    const BuiltInMask mask({{0, -1, 0}, {-1, 7, -1}, {0, -1, 0}}, 3);
    RunFilter("Sharpen", [&mask](CImageProc& p) { return p.CustomMask(mask.list); });
}
void CDicomSeries::FilterSharpenMore()
{
    // Again the sum equals the divider, 6 - 4 = 2. The centre now weighs 6 / 2 = 3 instead of 7 /
    // 3, and each direct neighbour -1/2 instead of -1/3, which makes the effect stronger.
    const BuiltInMask mask({{0, -1, 0}, {-1, 6, -1}, {0, -1, 0}}, 2);
    RunFilter("Sharpen More", [&mask](CImageProc& p) { return p.CustomMask(mask.list); });
}
void CDicomSeries::FilterUnsharpMask(int radius, int amount, int threshold)
{
    RunFilter("Unsharp Mask", [=](CImageProc& p) { return p.Unsharp(radius, amount, threshold); });
}
void CDicomSeries::FilterEnhanceFocus()
{
    // The centre's 15 and the seven weights of -1 add up to 8, the divider, so even areas keep
    // their level here too.
    const BuiltInMask mask({{-1, -1, -1}, {-1, 15, 0}, {-1, -1, -1}}, 8);
    RunFilter("Enhance Focus", [&mask](CImageProc& p) { return p.CustomMask(mask.list); });
}
void CDicomSeries::FilterLaplacian()
{
    RunFilter("Edge Detection Laplacian", [](CImageProc& p) { return p.Laplacian(); });
}
void CDicomSeries::FilterLaplacianOfGaussian()
{
    // Two operations in a row do not fit RunFilter, which hands over one processor for one result,
    // so this goes through RunRangeOperation and builds its own processors.
    RunRangeOperation("Edge Detection Laplacian of Gaussian", [](CDicomFrame& frame, MCImage& image) -> MCImage* {
        CImageProc gauss(&image, frame.GetRegion());
        // The blurred image is only an intermediate: it is owned here and freed on return, after
        // the second pass has read it. The image returned below is a separate one that goes to the
        // caller.
        std::unique_ptr<MCImage> blurred(gauss.Gaussian(1.0));
        if (!blurred) return nullptr;
        // The same region limits both passes, so the edges are looked for just where the blur was
        // applied.
        CImageProc edges(blurred.get(), frame.GetRegion());
        return edges.Laplacian();
    });
}
void CDicomSeries::FilterPrewitt()
{
    RunFilter("Edge Detection Prewitt", [](CImageProc& p) { return p.Prewitt(); });
}
void CDicomSeries::FilterSobel()
{
    RunFilter("Edge Detection Sobel", [](CImageProc& p) { return p.Sobel(); });
}
void CDicomSeries::FilterKirsch()
{
    RunFilter("Edge Detection Kirsch", [](CImageProc& p) { return p.Kirsch(); });
}
void CDicomSeries::FilterEdgeEnhancementLaplacian()
{
    RunFilter("Edge Enhancement Laplacian", [](CImageProc& p) { return p.EdgeEnhancementLaplacian(); });
}
void CDicomSeries::FilterEdgeEnhancementPrewitt()
{
    RunFilter("Edge Enhancement Prewitt", [](CImageProc& p) { return p.EdgeEnhancementPrewitt(); });
}
void CDicomSeries::FilterEdgeEnhancementSobel()
{
    RunFilter("Edge Enhancement Sobel", [](CImageProc& p) { return p.EdgeEnhancementSobel(); });
}
void CDicomSeries::FilterEdgeEnhancementKirsch()
{
    RunFilter("Edge Enhancement Kirsch", [](CImageProc& p) { return p.EdgeEnhancementKirsch(); });
}
void CDicomSeries::FilterAdjustEdgeEnhancement(int amount)
{
    RunFilter("Edge Enhancement", [amount](CImageProc& p) { return p.EdgeEnhancement(amount); });
}
void CDicomSeries::FilterMinMask(int radius)
{
    RunFilter("Min Mask", [radius](CImageProc& p) { return p.Min(radius); });
}
void CDicomSeries::FilterMedianMask(int radius)
{
    RunFilter("Median Mask", [radius](CImageProc& p) { return p.Median(radius); });
}
void CDicomSeries::FilterMaxMask(int radius)
{
    RunFilter("Max Mask", [radius](CImageProc& p) { return p.Max(radius); });
}
void CDicomSeries::FilterDustAndScratches(int radius, int threshold)
{
    RunFilter("Dust and Scratches", [=](CImageProc& p) { return p.DustAndScratches(radius, threshold); });
}

void CDicomSeries::FilterSubtraction(int maskFrame, int x, int y, bool invert)
{
    // The sign is tested before the cast, since -1 as an unsigned long would become a huge frame
    // number.
    CDicomFrame* frame = maskFrame >= 0 ? GetFrame((unsigned long)maskFrame) : nullptr;
    MCImage* source = frame ? frame->GetImage() : nullptr;
    if (!source) return;
    // A copy: a single-image frame frees its old image as soon as the new one arrives, and the mask
    // frame may itself be in the range.
    const auto mask = std::make_unique<MCImage>(source);
    // The mask is captured by reference and freed when this method returns, so the lambda must not
    // be kept beyond the RunFilter call. The offsets and the flag are copied into it.
    RunFilter("Subtraction", [&mask, x, y, invert](CImageProc& p) { return p.Subtraction(mask.get(), x, y, invert); });
}

// The caller keeps the list and the arrays it points to, which have to stay valid and unchanged
// until the call returns, as every frame reads the same ones.
void CDicomSeries::FilterMask(tagMASKLIST& list)
{
    RunFilter("Mask", [&list](CImageProc& p) { return p.CustomMask(list); });
}

void CDicomSeries::ClearImage()
{
    RunRangeOperation("Clear", [](CDicomFrame& frame, MCImage& image) -> MCImage* {
        // Without a selection the frame yields no result, so a missing selection never means
        // clearing the whole image. The overload that takes a region makes no such test.
        if (!frame.GetRegion()->Exists()) return nullptr;
        CImageProc proc(&image, frame.GetRegion());
        return proc.Clear();
    });
}
void CDicomSeries::ClearImage(MCRegion* region)
{
    RunFilter("Clear", [](CImageProc& p) { return p.Clear(); }, region);
}
void CDicomSeries::FillImage()
{
    RunRangeOperation("Fill", [](CDicomFrame& frame, MCImage& image) -> MCImage* {
        // As with Clear, a frame without a selection gives no result instead of being filled from
        // edge to edge.
        if (!frame.GetRegion()->Exists()) return nullptr;
        CImageProc proc(&image, frame.GetRegion());
        return proc.Fill();
    });
}
void CDicomSeries::FillImage(MCRegion* region)
{
    RunFilter("Fill", [](CImageProc& p) { return p.Fill(); }, region);
}
// Only the pointer to the table is copied into the lambda, so the caller's array must last for the
// whole call.
void CDicomSeries::BrightnessContrast(short brightness, short contrast, int* table)
{
    RunFilter("Brightness and Contrast", [=](CImageProc& p) { return p.BrightnessContrast(brightness, contrast, table); });
}
void CDicomSeries::HueSaturationValue(int hue, int saturation, int value)
{
    RunFilter("Hue, Saturation and Value", [=](CImageProc& p) { return p.HueSaturationValue(hue, saturation, value); });
}
void CDicomSeries::Equalize()
{
    RunFilter("Equalize", [](CImageProc& p) { return p.Equalize(); });
}
void CDicomSeries::EqualizePerChannel()
{
    RunFilter("Equalize per Channel", [](CImageProc& p) { return p.EqualizePerChannel(); });
}
void CDicomSeries::AutoLevels()
{
    RunFilter("Auto Levels", [](CImageProc& p) { return p.AutoLevels(); });
}
void CDicomSeries::AutoContrast()
{
    RunFilter("Auto Contrast", [](CImageProc& p) { return p.AutoContrast(); });
}
void CDicomSeries::GammaCorrection(double gamma)
{
    RunFilter("Gamma Correction", [gamma](CImageProc& p) { return p.GammaCorrection(gamma); });
}
void CDicomSeries::Curves(double* grey, double* red, double* green, double* blue)
{
    // The choice is made for each image, not once for the series: in a range that mixes both
    // kinds, colour images get the red, green and blue curves and the others the grey one. All
    // four pointers stay the caller's.
    RunRangeOperation("Curves", [=](CDicomFrame& frame, MCImage& image) {
        CImageProc proc(&image, frame.GetRegion());
        return image.IsColorImage() ? proc.CurveAdjustment(red, green, blue) : proc.CurveAdjustment(grey);
    });
}
void CDicomSeries::Threshold(int low, int high, CImageProc::THRESHOLDTYPE type)
{
    RunFilter("Threshold", [=](CImageProc& p) { return p.Threshold(low, high, type); });
}

// ---------------------------------------------------------------- colour models

void CDicomSeries::ConvertFrames(CDicomHeader* header, bool toGrey)
{
    // This has to come before the first change, while the headers are still the original ones.
    KeepOriginalHeaders();
    // The method owns the header from here on, so any path that does not put it into an undo
    // record frees it.
    std::unique_ptr<CDicomHeader> owned(header);
    const unsigned long n = GetFrameCount();
    // One record per frame, or none at all in single-image mode, where the blocks that index the
    // records are skipped.
    std::vector<tagFRAMEUNDODATA> records(m_bCreateSingleImage ? 0 : n);
    std::vector<CDicomFrame*> frames;
    // With no or one frame the active frame is taken, so the list always has one entry for
    // frames[0] below, though that entry may be null.
    if (n < 2)
        frames.push_back(GetFrame());
    else
        for (unsigned long k = 0; k < n; ++k)
            frames.push_back(GetFrame(k));
    ForEachIndex(frames.size(), [&](size_t i) {
        CDicomFrame* frame = frames[i];
        MCImage* image = frame ? frame->GetImage() : nullptr;
        if (!image) return;
        // The conversion works on a copy: if it fails, the copy is dropped and the frame keeps the
        // image it had.
        auto copy = std::make_unique<MCImage>(image);
        if (!(toGrey ? copy->ConvertToGrayscale() : copy->ConvertTo24Bit())) return;
        frame->SetNewImage(copy.release());
        frame->DiscardBitmap();
    });
    const long active = GetActiveFrame();
    if (!m_bCreateSingleImage)
    {
        // The range test also covers a series of no frames, whose record list is empty: active 0 <
        // n 0 fails, and nothing is indexed.
        if (n < 2)
        {
            if (frames[0] && active >= 0 && (unsigned long)active < n)
                records[(size_t)active].pImage = frames[0]->GetImage();
        }
        else
            for (unsigned long k = 0; k < n; ++k)
                if (frames[k]) records[k].pImage = frames[k]->GetImage();
        // There is one header for the whole operation, and it goes to the active frame's record:
        // with five frames and frame 2 active, records[2] gets it and the other four carry an
        // image only.
        if (active >= 0 && (unsigned long)active < n) records[(size_t)active].pHeader = owned.release();
    }
    PushUndoRecords(records);
}

// Takes over the header, as ConvertToRGB does; the caller must not free it.
void CDicomSeries::ConvertToMono(CDicomHeader* header)
{
    ConvertFrames(header, true);
}

void CDicomSeries::ConvertToRGB(CDicomHeader* header)
{
    ConvertFrames(header, false);
}

// Changes headers only, not pixels. It walks the distinct files, so a file of many frames is
// converted once.
void CDicomSeries::ConvertHeadersToRGB()
{
    KeepOriginalHeaders();
    for (unsigned long i = 0, count = GetDicomFileCount(); i < count; ++i)
        if (CDicomFile* file = GetDicomFile(i)) file->ConvertHeaderToRGB();
}

void CDicomSeries::ConvertHeadersToMono2()
{
    KeepOriginalHeaders();
    for (unsigned long i = 0, count = GetDicomFileCount(); i < count; ++i)
        if (CDicomFile* file = GetDicomFile(i)) file->ConvertHeaderToMono2();
}
