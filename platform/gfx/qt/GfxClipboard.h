// Pictures put on the system clipboard, with a hook so tests can take them without a display.
#pragma once

#include "GfxBitmap.h"

#include <functional>

class GfxClipboard
{
  public:
    // Places a copy of the bitmap on the clipboard; false for a null bitmap or when there is no clipboard.
    static bool SetBitmap(const GfxBitmap& bitmap);
    // Replaces the clipboard: the hook receives the bitmap and returns the result. Empty puts it back.
    static void SetHook(std::function<bool(const GfxBitmap&)> hook);
};
