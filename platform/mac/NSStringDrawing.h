// Measures text set in a font, through a measurer that tests replace so that sizes are exact.
#pragma once

#include "MacTypes.h"
#include "NSColor.h"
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

// What a drawn text looks like: its font, colour and, for a text in a box, its alignment.
struct NSStringAttributes
{
    NSFont font = NSFont::fontWithName_size(QStringLiteral("Helvetica"), 12);
    NSColor foregroundColor = NSColor::blackColor();
    bool centred = false;
};

class NSStringDrawing
{
  public:
    static NSSize sizeWithFont(const NSString& text, const NSFont& font);
    // The size as a canvas draws the text, one pixel per point (pages printed at 72 dpi, pictures):
    // the injected measurer's when one is set, else Qt's metrics of the font at that pixel size.
    static NSSize sizeAsDrawnWithFont(const NSString& text, const NSFont& font);
    static NSSize sizeWithAttributes(const NSString& text, const NSStringAttributes& attributes)
    {
        return sizeWithFont(text, attributes.font);
    }
    // Into the current graphics context: one text whose top-left corner lies at the point (in a flipped
    // view), turned with the context's transform; or a text in a box, left or centred on its top line.
    static void drawAtPoint_withAttributes(const NSString& text, const NSPoint& point,
                                           const NSStringAttributes& attributes);
    static void drawInRect_withAttributes(const NSString& text, const NSRect& rect,
                                          const NSStringAttributes& attributes);
    // Null puts back the measurer on Qt's font metrics.
    static void setMeasurer(INSTextMeasurer* measurer);
    static INSTextMeasurer* measurer();
    // Counts the measurers set: what was measured under an earlier one no longer holds.
    static unsigned long measurerGeneration();
};
