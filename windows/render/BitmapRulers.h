// The centimetre rulers burnt into a frame's bitmap with its corner texts: a vertical one along the left
// edge and a horizontal one along the bottom, each a whole number of centimetres with a tick at every one.
#pragma once

#include "CRect.h"

#include <vector>

class CDicomHeader;
class ICanvas;

// Draws both rulers and their labels on the canvas of the frame's shown bitmap (the image after its
// pixel shape correction), measured in its pixels, each the smaller of the row and column spacing.
// Nothing without a data set, without pixel spacing, or when 2 cm do not fit into half the image.
void BurnRulers(ICanvas& canvas, int frame, CDicomHeader* header, bool shadow);
// Where BurnRulers puts its labels, shadows included, on the same canvas; empty when it draws none. The
// corner texts drawn with the rulers keep clear of them.
std::vector<CRect> GetRulerLabelRects(ICanvas& canvas, int frame, CDicomHeader* header);

// The label size in pixels: the largest from 144 down at which every sample line of the frame's texts
// (frame -1: without detail lines) fits in the annotation factor's share of the columns, in the annotation
// font; 0 without a data set, 12 without columns, at least 1.
int GetRulerFontSize(ICanvas& canvas, CDicomHeader* header, int frame);
