// Frames leaving the screen as pictures: a frame rendered into a new bitmap with the layers the caller
// picks burnt in (corner texts and rulers, kept selections, texts and arrows, measurements, panoramic
// lines), for printing, the clipboard, image files, HTML pages and movies.
#pragma once

#include "GfxBitmap.h"

#include <memory>

class CDicomSeries;
class ICanvas;

// How a composed picture leaves the screen. A small image printed large is composed at scale times its
// size (its pixels enlarged as blocks), so that its lines and texts are drawn sharp at that size rather
// than stretched afterwards; no text of the picture is smaller than minTextPixels of its pixels.
struct AnnotatedOutput
{
    double scale = 1.0;
    double minTextPixels = 0;
};

// The smallest text of pictures that leave the screen, in points of their output: a little over the
// height the screen gives its corner texts at their largest (18 px), so that a print, a picture or a
// movie of a small image is never harder to read than the image on screen.
inline constexpr double kReadableTextPoints = 14;
// That size in pixels of an output of dpi dots per inch (a picture file counts 96).
double ReadableTextPixels(double dpi = 96);

// How a picture file of frame n is composed: at the frame's size, or at the smallest whole multiple of it
// (its longest side at most 4096 pixels) at which the corner texts, fitted to the frame and no smaller
// than minTextPixels, still fit beside each other: a small image gives a larger picture whose texts are
// all whole, never a picture at its own size that keeps a fragment of them.
AnnotatedOutput PictureOutput(CDicomSeries* series, unsigned long n, double minTextPixels);

// Frame n rendered afresh from its image, palette and window into a new 24-bit bitmap (the bitmap on
// screen is never drawn on), with the layers whose switches are nonzero; overlay planes only when
// overlays is 1. Corner texts show frame n's own data set and window. Null without series, frame or
// image. In single-image mode the frame is left without decoded image and cached bitmap. An output of
// scale above 1 gives a bitmap that much larger than the frame.
std::unique_ptr<GfxBitmap> CreateAnnotatedImage(CDicomSeries* series, unsigned long n, int annotations,
                                                int texts, int measurements, int selections, int overlays,
                                                const AnnotatedOutput& output = {});

// The movie form: the frame's cached bitmap cut to even width and height, as a 32-bit copy with the same
// layers, no text below minTextPixels. Safe on several threads at once as long as no two compose the
// same frame.
std::unique_ptr<GfxBitmap> CreateAnnotatedMovieFrame(CDicomSeries* series, unsigned long n, int annotations,
                                                     int texts, int measurements, int selections,
                                                     int overlays, double minTextPixels = 0);

// The frame's own cached bitmap, made first when missing (with its overlay planes when overlays is 1);
// the frame keeps owning it. Null without frame or image.
GfxBitmap* GetFrameBitmap(CDicomSeries* series, unsigned long n, int overlays);

// The outlines of frame n's kept selections set into the bitmap's pixels in their colours (with a centre
// mark when the options ask for one); selections of the whole image are left out.
void BurnKeptSelections(GfxBitmap& bitmap, CDicomSeries* series, unsigned long n);
// The lines of every dental panoramic curve of the series, and the paraxial lines of the current one.
void BurnPanoramicCurves(ICanvas& canvas, CDicomSeries* series);
void BurnParaxialLines(ICanvas& canvas, CDicomSeries* series);
