#include "ITextMeasurer.h"

namespace
{
FixedTextMeasurer g_fallback(6, 13);
ITextMeasurer* g_measurer = nullptr;
} // namespace

ITextMeasurer* GetTextMeasurer()
{
    return g_measurer ? g_measurer : &g_fallback;
}

void SetTextMeasurer(ITextMeasurer* measurer)
{
    g_measurer = measurer;
}
