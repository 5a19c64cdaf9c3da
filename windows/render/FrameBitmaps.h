// Frame bitmaps for the viewer's surfaces: the core's platform images made as display bitmaps, their
// copies for a drawing surface, and the placeholder pictures of frames that have none.
#pragma once

#include "CStringA.h"
#include "GfxBitmap.h"

#include <cstdint>
#include <memory>

class CDicomFrame;
class ICanvas;

// Makes the core build frames' platform images as display bitmaps (GfxBitmap). Run once at start-up,
// before any series is opened.
void InstallFrameBitmapServices();

// A 32-bit copy of the frame's cached display bitmap for the target, building that bitmap first when the
// frame has none; null when the frame has no image.
std::unique_ptr<GfxBitmap> CreateFrameD2DBitmap(CDicomFrame& frame, ICanvas* pTarget);

// True for the transfer syntaxes that carry MPEG video streams.
bool IsVideoTransferSyntax(const CStringA& strSyntax);

// The 512 x 512 pictures shown in place of a frame: 0 non-image, 1 structured report, 2 unsupported MPEG.
const GfxBitmap* GetPlaceholderBitmap(int nKind);
