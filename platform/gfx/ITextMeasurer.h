// Measures text in a font; injected so that layouts are exact in tests.
#pragma once

#include "CRect.h"
#include "GfxTypes.h"

#include <string_view>
#include <vector>

class ITextMeasurer
{
  public:
    virtual ~ITextMeasurer() = default;
    // Width and line height of the text on one line.
    virtual CSize MeasureText(std::u16string_view text, const GfxFont& font) = 0;
};

// Every unit is charWidth wide and every line lineHeight high: the measurer of tests.
class FixedTextMeasurer : public ITextMeasurer
{
  public:
    FixedTextMeasurer(int charWidth, int lineHeight) : m_charWidth(charWidth), m_lineHeight(lineHeight) {}
    CSize MeasureText(std::u16string_view text, const GfxFont&) override
    {
        return CSize(static_cast<int>(text.size()) * m_charWidth, m_lineHeight);
    }

  private:
    int m_charWidth;
    int m_lineHeight;
};

// The measurer the windows use; a front end installs its own, tests a fixed one.
ITextMeasurer* GetTextMeasurer();
void SetTextMeasurer(ITextMeasurer* measurer);

// Lines of the text as they wrap at maxWidth by the measurer: explicit line breaks first, then between
// words, then inside a word that alone is too wide. Whoever measures a wrapped text and whoever draws it
// break it here, so the drawing never wraps where the measure did not.
std::vector<std::u16string_view> WrapTextLines(std::u16string_view text, int maxWidth, const GfxFont& font,
                                               ITextMeasurer& measurer);
