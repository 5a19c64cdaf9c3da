/*
 * Makes canvases through one process-wide factory pointer, loaded once per call so that the check
 * and the call use the same factory.
 */
#include "BitmapCanvas.h"

#include <atomic>

namespace
{
std::atomic<BitmapCanvasFactory> g_factory{nullptr};
} // namespace

std::unique_ptr<ICanvas> CreateBitmapCanvas(GfxBitmap& bitmap)
{
    const BitmapCanvasFactory factory = g_factory.load();
    if (!factory || bitmap.IsNull()) return nullptr;
    return factory(bitmap);
}

void SetBitmapCanvasFactory(BitmapCanvasFactory factory)
{
    g_factory.store(factory);
}
