// The image processor: runs one filter, tonal change or geometric change on a copy of one image, writing
// computed values only into the selected pixels of its processing rectangle, and hands the new image to
// the caller.
#pragma once

#include "CRect.h"
#include "MCImage.h"

class MCRegion;

// A user-defined convolution filter: K kernels of up to 7 x 7 coefficients, each with a divider and an
// offset. Grid row i is image row y - 3 + i and grid column j is image column x - 3 + j. The caller owns
// the structure and its arrays; the processor only reads them.
struct tagMASKLIST
{
    int nMaskSize;     // 1, 2, 3: windows of 3 x 3, 5 x 5, 7 x 7; 0: the 2 x 2 window up and left
    int nMaskNum;      // number of kernels K
    int nApplyMode;    // 0: kernels one after another; 1..7: all on the source, combined by a statistic
    int (*Mask)[7][7]; // K kernels
    int* nDivider;     // K dividers
    int* nOffset;      // K offsets
    int nUseThreshold; // 0 none; 1 replace where the change exceeds the threshold; 2 where it stays below
    int nThreshold;    // threshold in percent of the header's value range
};

// One band of rows for the 8-bit median worker.
struct tagPROCARGS
{
    MCImage* pSrcImage;
    MCImage* pDstImage;
    CRect rect;        // processing rectangle, inclusive
    MCRegion* pRegion; // selection or null
    int nStartRow;
    int nEndRow;  // inclusive
    int* pRadius; // read at the start of every row
};

// What ThreadProc receives: a reserved slot, a routine and the routine's argument.
struct tagTHREADSTART
{
    void* pReserved;
    void (*pRoutine)(void*);
    void* pArgument;
};

// Runs the 8-bit median of CImageProc::Median over the rows nStartRow..nEndRow of the record's rectangle,
// into pDstImage. Bands of one image may run on several threads at once; their windows still reach the
// rows above and below, so the bands together equal the whole-image median.
void MedianProc(tagPROCARGS* pArgs);
// A thread entry: calls the start record's routine with its argument; returns 0.
unsigned int ThreadProc(void* pStart);

class CImageProc
{
  public:
    explicit CImageProc(MCImage* pImage);
    // An empty or complete selection counts as none.
    CImageProc(MCImage* pImage, MCRegion* pRegion);
    ~CImageProc();
    CImageProc(const CImageProc&) = delete;
    CImageProc& operator=(const CImageProc&) = delete;

    // A deep copy of the source owned by the caller; null without a source or when memory runs out.
    MCImage* CreateImageCopy();
    // The processing rectangle, inclusive; clipped to the image. An empty intersection processes nothing.
    void SetRect(CRect rect);
    CRect GetRect() const { return m_rect; }

    // The pixels of the selection's bounding rectangle packed row by row (malloc'ed, the caller frees it);
    // null without a source, without a selection or for an unsupported depth.
    unsigned char* GetRegionBits();
    unsigned char* GetRegionRectBits();
    // Write a packed block back into pixel bits of the source's size and format: at the selected pixels,
    // or over the whole bounding rectangle.
    void SetRegionBits(unsigned char* pBits, unsigned char* pBlock);
    void SetRegionEightBitBits(unsigned char* pBits, unsigned char* pBlock);
    void SetRegionRectBits(unsigned char* pBits, unsigned char* pBlock);
    void SetRegionRectEightBitBits(unsigned char* pBits, unsigned char* pBlock);

    // Geometry on the whole image (selection and rectangle ignored); null when the change fails.
    MCImage* Crop(int x, int y, int nWidth, int nHeight);
    MCImage* Crop(_RECT rect);
    MCImage* Crop(CRect& rect);
    MCImage* Resize(int nWidth, int nHeight, int nMethod);
    MCImage* CanvasSize(int nWidth, int nHeight, int nAnchor);
    MCImage* Transform(CPoint* pCorners, MCOLOR colour);
    MCImage* Transform(CPoint topLeft, CPoint topRight, CPoint bottomRight, CPoint bottomLeft, MCOLOR colour);
    MCImage* FlipHorizontally();
    MCImage* FlipVertically();
    MCImage* Rotate90Degrees(int nDirection);
    MCImage* Rotate180Degrees();
    MCImage* Rotate(double dAngle, int nDirection, int nMethod, MCOLOR colour);

    // Square-window smoothing and sharpening, the window clipped to the processing rectangle.
    MCImage* Blur(int nRadius);
    MCImage* LocalAveraging(int nRadius, int nThreshold);
    MCImage* Sharpen(int nRadius);
    MCImage* Unsharp(int nRadius, int nAmount, int nThreshold);

    // Rank filters over the clipped square window.
    MCImage* Min(int nRadius);
    MCImage* Max(int nRadius);
    MCImage* Median(int nRadius);
    MCImage* DustAndScratches(int nRadius, int nThreshold);

    // 3 x 3 edge detectors; all but the Laplacian leave the rectangle's border ring as it was.
    MCImage* Laplacian();
    MCImage* Kirsch();
    MCImage* Sobel();
    MCImage* Prewitt();

    // The pixel blended with an edge response: 0.9 and 0.1, or by an amount in percent (Prewitt).
    MCImage* EdgeEnhancementLaplacian();
    MCImage* EdgeEnhancementKirsch();
    MCImage* EdgeEnhancementSobel();
    MCImage* EdgeEnhancementPrewitt();
    MCImage* EdgeEnhancement(int nAmount);

    // Separable Gaussian of the given standard deviation in pixels.
    MCImage* Gaussian(double dSigma);

    // User-defined convolution: both forms accept every list and give the same result for it.
    MCImage* CustomMask(const tagMASKLIST& list);
    MCImage* CustomMaskBatchMode(const tagMASKLIST& list);

    // Tonal adjustments through tables built from the image's histogram or from a parameter. An 8-bit
    // palette colour image comes back as 24-bit colour (Invert edits its palette instead).
    MCImage* AutoLevels();
    MCImage* AutoContrast();
    MCImage* Invert();
    MCImage* Equalize();
    MCImage* EqualizePerChannel();
    // Gammas are held to 0.2..5.0; above 1 brightens.
    MCImage* GammaCorrection(double dGamma);
    MCImage* GammaCorrection(double dGamma0, double dGamma1, double dGamma2);

    // Brightness and contrast in percent (-100..100); the histogram, when given, receives the new values
    // of the mapped pixels (256 bins, or maximum - minimum + 1 for 16-bit and 32-bit grey images).
    MCImage* BrightnessContrast(short nBrightness, short nContrast, int* pHistogram);

    // Curves: fractions 0..1 of the output range, 256 per channel, or one per value of the header range for
    // 16-bit and 32-bit grey images (null when that range is inverted).
    MCImage* CurveAdjustment(double* pCurve);
    MCImage* CurveAdjustment(double* pCurve0, double* pCurve1, double* pCurve2);
    // Hue turn in degrees; saturation and value changes in percent.
    MCImage* HueSaturationValue(int nHue, int nSaturation, int nValue);
    // Whole-image colour conversions; the selection and the rectangle play no part.
    MCImage* ModePaletteColor();
    MCImage* ModeGrayscale();
    MCImage* ModeRgbColor();
    MCImage* Discoloration(double dRed, double dGreen, double dBlue);

    // Set the selected pixels to a colour, a value, the last pixel's value, or the value at the corner of
    // the selection's bounding rectangle.
    MCImage* Clear(unsigned char red, unsigned char green, unsigned char blue);
    MCImage* Clear(short nValue);
    MCImage* Clear();
    MCImage* Fill();

    // Int-sized: callers pass stored numbers, and a value above 3 must reach the check, not be undefined.
    enum THRESHOLDTYPE : int
    {
        THRESHOLD_CLIP = 0,
        THRESHOLD_STRETCH = 1,
        THRESHOLD_BILEVEL = 2,
        THRESHOLD_COMPRESS = 3
    };
    // Maps values by two bounds; null for another type. The channel forms work on colour images only.
    MCImage* Threshold(int nLow, int nHigh, THRESHOLDTYPE type);
    MCImage* ThresholdRed(int nLow, int nHigh, THRESHOLDTYPE type);
    MCImage* ThresholdGreen(int nLow, int nHigh, THRESHOLDTYPE type);
    MCImage* ThresholdBlue(int nLow, int nHigh, THRESHOLDTYPE type);

    // Two-image operations over the whole processing rectangle, selection ignored. The second image must
    // have the source's size and pixel format, else the result is null.
    MCImage* Subtraction(MCImage* pMask, int nOffsetX, int nOffsetY, bool bInvert);
    MCImage* Difference(MCImage* pOther);
    // A copy with the non-black pixels of a 24-bit layer of the same size drawn over it; null otherwise.
    MCImage* MergeAnnotated(MCImage* pLayer);

  private:
    enum class Edge
    {
        Laplacian,
        Kirsch,
        Sobel,
        Prewitt
    };
    MCImage* EdgeFilter(Edge kind);
    MCImage* EdgeBlend(Edge kind, double dPixelWeight, double dEdgeWeight);
    MCImage* Rank(int nRadius, int nKind, int nThreshold);
    // Makes a copy, applies one geometric member to it; null when either fails.
    template <typename Op> MCImage* Geometric(Op op);
    // The selection's bounding rectangle clipped to the image; false when there is nothing to move.
    bool RegionRect(CRect& rect) const;
    void PutRegion(unsigned char* pBits, unsigned char* pBlock, bool bSelectedOnly);
    // Runs op on a processor bound to a 24-bit copy of the source, with the same selection and rectangle;
    // null when the copy cannot be made.
    template <typename Op> MCImage* ThroughColour(Op op);
    // The level threshold of the automatic stretches: an area n over its square root.
    double LevelThreshold() const;
    // The number of pixels the equalisation divides by.
    double EqualizeCount() const;
    MCImage* ThresholdChannel(int nChannel, int nLow, int nHigh, THRESHOLDTYPE type);
    MCImage* ClearWithPixel(int x, int y);

    MCImage* m_pImage = nullptr;
    MCRegion* m_pRegion = nullptr;
    CRect m_rect;
};
