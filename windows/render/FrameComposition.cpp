#include "FrameComposition.h"

#include "BitmapAnnotations.h"
#include "BitmapCanvas.h"
#include "BitmapRulers.h"
#include "BurnStyle.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CPanoramic.h"
#include "FrameOverlays.h"
#include "ICanvas.h"
#include "ITextMeasurer.h"
#include "ImageInformation.h"
#include "MCRegion.h"
#include "ScaledCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr GfxColor kPanoramic{255, 64, 255, 255};
constexpr GfxColor kParaxial{255, 128, 0, 255};

struct Layers
{
    bool annotations, texts, measurements, selections;
};

// Single-image mode keeps no decoded image nor bitmap of a frame once it left the screen.
void ReleaseSingleImage(CDicomSeries& series, CDicomFrame& frame)
{
    if (!series.GetCreateSingleImage()) return;
    frame.DiscardImage();
    frame.DiscardUIImage();
}

// The layers drawn in the frame's own coordinates: on the bitmap itself at scale 1, else on an enlarged
// copy of it, which is returned.
std::unique_ptr<GfxBitmap> DrawLayers(GfxBitmap& bitmap, CDicomSeries& series, unsigned long n,
                                      CDicomFrame& frame, const Layers& layers, const AnnotatedOutput& output)
{
    const int W = bitmap.GetWidth(), H = bitmap.GetHeight();
    // Kept selections are pixels of the image: set before an enlargement, they grow with it.
    bool burnt = false;
    auto selections = [&]
    {
        if (layers.selections && !burnt) BurnKeptSelections(bitmap, &series, n);
        burnt = true;
    };
    std::unique_ptr<GfxBitmap> large;
    double scale = 1.0;
    if (output.scale > 1.0)
    {
        selections();
        const int LW = static_cast<int>(std::lround(W * output.scale)),
                  LH = static_cast<int>(std::lround(H * output.scale));
        large = GfxBitmap::Create(LW, LH, bitmap.GetFormat());
        std::unique_ptr<ICanvas> copy = large ? CreateBitmapCanvas(*large) : nullptr;
        // Without room for the enlargement the picture keeps the frame's size.
        if (copy)
        {
            copy->DrawBitmap(bitmap, CRect(0, 0, LW, LH), CRect(0, 0, W, H));
            scale = output.scale;
        }
        else
            large.reset();
    }
    // A shadow lies one pixel of the frame to the lower right: on a picture composed larger that is many
    // of its pixels, a second copy of every text and line rather than a shadow. There it is left out.
    const bool shadow = scale == 1.0;
    std::unique_ptr<ICanvas> target = CreateBitmapCanvas(large ? *large : bitmap);
    std::unique_ptr<ScaledCanvas> scaled =
        target ? std::make_unique<ScaledCanvas>(*target, scale, output.minTextPixels) : nullptr;
    ICanvas* canvas = scaled.get();
    if (canvas && layers.annotations && series.IsDicomFile())
    {
        CDicomFile* file = frame.GetDicomFile();
        // The frame's own window: a frame composed while another is active shows what it shows itself.
        // The rulers' labels stand where they must; a corner line that would cover one is left out, as a
        // line that would cover another is when the texts were raised to a readable size.
        DrawImageInformation(*canvas, static_cast<int>(n), file, series.GetCurrentCenter(n),
                             series.GetCurrentWidth(n), 0, 0, W, H, -0.01, 1.0, shadow,
                             GetRulerLabelRects(*canvas, frame.GetFrameNumber(), file));
        BurnRulers(*canvas, frame.GetFrameNumber(), file, shadow);
    }
    if (!large) selections();
    if (!canvas) return large;
    if (layers.texts)
    {
        BurnTextAnnotations(*canvas, &series, n, shadow);
        BurnArrowAnnotations(*canvas, &series, n, shadow);
    }
    if (layers.measurements)
    {
        BurnDistanceMeasurements(*canvas, &series, n, shadow);
        BurnAngleMeasurements(*canvas, &series, n, shadow);
        BurnROIs(*canvas, &series, n, shadow);
        BurnCobbAngles(*canvas, &series, n, shadow);
        BurnPolylines(*canvas, &series, n, shadow);
    }
    BurnPanoramicCurves(*canvas, &series);
    BurnParaxialLines(*canvas, &series);
    return large;
}

void SetPixel(GfxBitmap& bitmap, int x, int y, GfxColor c)
{
    if (x < 0 || y < 0 || x >= bitmap.GetWidth() || y >= bitmap.GetHeight()) return;
    uint8_t* p = bitmap.Row(y) + size_t(x) * size_t(bitmap.BytesPerPixel());
    p[0] = c.b, p[1] = c.g, p[2] = c.r;
}
} // namespace

GfxBitmap* GetFrameBitmap(CDicomSeries* series, unsigned long n, int overlays)
{
    CDicomFrame* frame = series ? series->GetFrame(n) : nullptr;
    if (!frame) return nullptr;
    if (!frame->GetCachedUIImage())
    {
        if (!frame->GetImage()) return nullptr;
        if (frame->CreateUIImage(false) && overlays == 1)
            DrawOverlays(*frame, frame->GetFrameNumber(), GetBurnOptions().overlayColor);
    }
    return static_cast<GfxBitmap*>(frame->GetCachedUIImage());
}

AnnotatedOutput PictureOutput(CDicomSeries* series, unsigned long n, double minTextPixels)
{
    constexpr double kLargestSide = 4096;
    AnnotatedOutput output{1.0, minTextPixels};
    CDicomFrame* frame = series ? series->GetFrame(n) : nullptr;
    CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
    ITextMeasurer* measurer = GetTextMeasurer();
    const double side = frame ? std::max(frame->GetWidth(), frame->GetHeight()) : 0;
    if (!file || !measurer || side <= 0 || minTextPixels <= 0) return output;
    // The size the texts are fitted to at the frame's own size, unfloored: the picture grows until the
    // floor is no larger than it.
    const int fitted = GetOverlayFontSize(*measurer, file, frame->GetFrameNumber());
    if (fitted < 1) return output;
    const double needed = std::ceil(minTextPixels / fitted);
    output.scale = std::clamp(needed, 1.0, std::max(1.0, std::floor(kLargestSide / side)));
    return output;
}

double ReadableTextPixels(double dpi)
{
    return kReadableTextPoints * (dpi > 0 ? dpi : 96) / 72;
}

std::unique_ptr<GfxBitmap> CreateAnnotatedImage(CDicomSeries* series, unsigned long n, int annotations,
                                                int texts, int measurements, int selections, int overlays,
                                                const AnnotatedOutput& output)
{
    CDicomFrame* frame = series ? series->GetFrame(n) : nullptr;
    if (!frame) return nullptr;
    // A fresh rendering made in the frame's slot, with the bitmap on screen set aside meanwhile.
    void* shown = frame->TakeUIImage();
    if (frame->CreateUIImage(false) && overlays == 1)
        DrawOverlays(*frame, frame->GetFrameNumber(), GetBurnOptions().overlayColor);
    std::unique_ptr<GfxBitmap> bitmap(static_cast<GfxBitmap*>(frame->TakeUIImage()));
    frame->RestoreUIImage(shown);
    if (!bitmap || bitmap->IsNull())
    {
        ReleaseSingleImage(*series, *frame);
        return nullptr;
    }
    std::unique_ptr<GfxBitmap> large =
        DrawLayers(*bitmap, *series, n, *frame,
                   {annotations != 0, texts != 0, measurements != 0, selections != 0}, output);
    ReleaseSingleImage(*series, *frame);
    return large ? std::move(large) : std::move(bitmap);
}

std::unique_ptr<GfxBitmap> CreateAnnotatedMovieFrame(CDicomSeries* series, unsigned long n, int annotations,
                                                     int texts, int measurements, int selections,
                                                     int overlays, double minTextPixels)
{
    CDicomFrame* frame = series ? series->GetFrame(n) : nullptr;
    if (!frame) return nullptr;
    // A frame the viewer has not drawn gets a rendering for the movie alone, dropped once copied:
    // keeping it as the frame's display bitmap would hold every frame of the series by the movie's end.
    std::unique_ptr<GfxBitmap> own;
    if (!frame->GetCachedUIImage())
    {
        if (!frame->GetImage()) return nullptr;
        if (frame->CreateUIImage(false) && overlays == 1)
            DrawOverlays(*frame, frame->GetFrameNumber(), GetBurnOptions().overlayColor);
        own.reset(static_cast<GfxBitmap*>(frame->TakeUIImage()));
    }
    const GfxBitmap* cached = own ? own.get() : static_cast<GfxBitmap*>(frame->GetCachedUIImage());
    std::unique_ptr<GfxBitmap> clone;
    if (cached && !cached->IsNull())
    {
        // Movie encoders want even sizes: an odd last column or row is left out.
        const int W = cached->GetWidth() - (cached->GetWidth() & 1),
                  H = cached->GetHeight() - (cached->GetHeight() & 1);
        clone = GfxBitmap::Create(W, H, GfxBitmap::Format::Bgrx32);
        if (clone)
            for (int y = 0; y < H; ++y)
            {
                const uint8_t* s = cached->Row(y);
                uint8_t* d = clone->Row(y);
                const int from = cached->BytesPerPixel();
                for (int x = 0; x < W; ++x, s += from, d += 4)
                    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 0xFF;
            }
    }
    // The layers read the frame's items and image, which a single-image frame gives up only after them.
    if (clone)
        DrawLayers(*clone, *series, n, *frame,
                   {annotations != 0, texts != 0, measurements != 0, selections != 0},
                   AnnotatedOutput{1.0, minTextPixels});
    ReleaseSingleImage(*series, *frame);
    return clone;
}

void BurnKeptSelections(GfxBitmap& bitmap, CDicomSeries* series, unsigned long n)
{
    if (!series) return;
    const bool centre = GetBurnOptions().drawShapeCenter;
    for (unsigned long i = 0;; ++i)
    {
        CDicomFrame* frame = n < series->GetFrameCount() ? series->GetFrame(n) : nullptr;
        if (!frame || i >= frame->GetSelectionCount()) return;
        MCRegion* region = nullptr;
        if (!frame->GetSelection(i, &region) || !region || region->m_nPointsNum <= 0 || !region->m_lpPoint)
            continue;
        // A selection of the whole image has no outline worth burning.
        if (static_cast<long long>(region->GetXDim()) * region->GetYDim() == region->GetPixelNumber())
            continue;
        const GfxColor c = GfxColor::FromColorRef(static_cast<uint32_t>(region->GetColor()));
        for (int k = 0; k < region->m_nPointsNum; ++k)
            SetPixel(bitmap, region->m_lpPoint[k].x, region->m_lpPoint[k].y, c);
        if (!centre) continue;
        const CRect rc = region->GetRegionRect();
        const int cx = rc.left + (rc.right - rc.left) / 2, cy = rc.top + (rc.bottom - rc.top) / 2;
        for (const CPoint p :
             {CPoint(cx, cy), CPoint(cx + 1, cy), CPoint(cx, cy - 1), CPoint(cx - 1, cy), CPoint(cx, cy + 1)})
            SetPixel(bitmap, p.x, p.y, c);
    }
}

void BurnPanoramicCurves(ICanvas& canvas, CDicomSeries* series)
{
    if (!series) return;
    for (long long i = 0; i < series->GetPanoramicCount(); ++i)
        if (const CPanoramic* curve = series->GetPanoramic(i))
            for (unsigned long k = 0; k < curve->GetLineCount(); ++k)
                if (const CLine* line = curve->GetLine(k))
                    canvas.Line(line->GetFirstPoint(), line->GetLastPoint(), kPanoramic, 1);
}

void BurnParaxialLines(ICanvas& canvas, CDicomSeries* series)
{
    if (!series) return;
    const long long current = series->GetCurrentPanoramic();
    if (current < 0 || current >= series->GetPanoramicCount()) return;
    const CPanoramic* curve = series->GetPanoramic(current);
    if (!curve) return;
    for (long long k = 0; k < curve->GetParaxialCount(); ++k)
        if (const CLine* line = curve->GetParaxialLine(k); line && line->GetPointCount() > 0)
            canvas.Line(line->GetFirstPoint(), line->GetLastPoint(), kParaxial, 1);
}
