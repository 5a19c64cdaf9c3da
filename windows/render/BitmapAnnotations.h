// The annotations and measurements of a frame burnt into its bitmap: texts, arrows, distances, angles,
// ROIs, Cobb angles and polylines, each with a dark shadow one pixel away. The bitmap is the frame's shown
// image, so stored points go through the frame's pixel shape as on screen.
#pragma once

#include "CRect.h"
#include "GfxTypes.h"

class CDicomSeries;
class ICanvas;

// Each draws the items of frame n of the series on the canvas of that frame's bitmap; a missing series
// or frame draws nothing, nor does a frame without image (arrows excepted). All but distances switch
// smoothing on for everything drawn after them.
void BurnTextAnnotations(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow);
void BurnArrowAnnotations(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow);
void BurnDistanceMeasurements(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow);
void BurnAngleMeasurements(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow);
void BurnROIs(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow);
void BurnCobbAngles(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow);
void BurnPolylines(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow);

// The arc marking the angle at vertex v between the rays to p and q, as angles and Cobb angles draw it:
// radius min(ray, 30) - 4 of the shorter ray, none unless above 6 pixels.
void BurnAngleArc(ICanvas& canvas, CPoint v, CPoint p, CPoint q, GfxColor color, bool shadow);
