// Canvases that draw into bitmaps, made by the factory the front end installs, so that code without Qt
// composes pictures and tests record what it draws.
#pragma once

#include "GfxBitmap.h"
#include "ICanvas.h"

#include <memory>

using BitmapCanvasFactory = std::unique_ptr<ICanvas> (*)(GfxBitmap& bitmap);

// A canvas over the bitmap (which must outlive it); null when no factory is installed or the bitmap is
// null. Safe on several threads at once.
std::unique_ptr<ICanvas> CreateBitmapCanvas(GfxBitmap& bitmap);
// Installed at start-up, before any thread draws; null takes it away.
void SetBitmapCanvasFactory(BitmapCanvasFactory factory);
