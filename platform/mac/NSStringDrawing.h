// Measures text set in a font, through a measurer that tests replace so that sizes are exact.
#pragma once

#include "MacTypes.h"
#include "NSFont.h"

class INSTextMeasurer
{
  public:
    virtual ~INSTextMeasurer() = default;
    // Width and height of the text, lines broken at line feeds.
    virtual NSSize sizeOfText(const NSString& text, const NSFont& font) = 0;
};

// Every character is charWidth × the point size wide, every line lineHeight × the size high.
class NSFixedTextMeasurer : public INSTextMeasurer
{
  public:
    NSFixedTextMeasurer(double charWidth, double lineHeight)
        : m_charWidth(charWidth), m_lineHeight(lineHeight)
    {
    }
    NSSize sizeOfText(const NSString& text, const NSFont& font) override;

  private:
    double m_charWidth;
    double m_lineHeight;
};

class NSStringDrawing
{
  public:
    static NSSize sizeWithFont(const NSString& text, const NSFont& font);
    // Null puts back the measurer on Qt's font metrics.
    static void setMeasurer(INSTextMeasurer* measurer);
    static INSTextMeasurer* measurer();
};
