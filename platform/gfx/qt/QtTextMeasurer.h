// Measures text with Qt's font metrics: the measurer of the running program.
#pragma once

#include "ITextMeasurer.h"

class QtTextMeasurer : public ITextMeasurer
{
  public:
    CSize MeasureText(std::u16string_view text, const GfxFont& font) override;
};
