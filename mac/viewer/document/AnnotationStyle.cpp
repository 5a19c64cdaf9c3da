/*
 * Converts an annotation's stored colour, font name and raw text into values ready for drawing,
 * and draws text at an angle; the functions share no state.
 */
#include "AnnotationStyle.h"

#include "CAnnotation.h"
#include "CDicomFile.h"
#include "NSAffineTransform.h"
#include "NSDicomString.h"
#include "NSGraphicsContext.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"

namespace AnnotationStyle
{
NSColor AnnotationColour(const _MRGBQUAD& c)
{
    // Channels go from 0-255 to 0-1, so 51 becomes 0.2; the divisor 255.0 keeps this from being an
    // integer division.
    return NSColor::colorWithCalibratedRed_green_blue_alpha(c.rgbRed / 255.0, c.rgbGreen / 255.0, c.rgbBlue / 255.0,
                                                            1.0);
}

NSString FontNameOf(const CAnnotation& a)
{
    const char* name = a.GetFontName();
    return name && *name ? QString::fromUtf8(name) : GetMeasurementFontName();
}

NSString TextOf(CDicomFile* file, const char* text)
{
    if (!text) return {};
    const CStringA codePage = file ? file->GetCodePageString() : CStringA();
    return QString::fromUtf8(NSDicomString::getString_ofCodepage(text, codePage.GetString()).GetString());
}

void DrawTurned(const NSString& text, const NSPoint& anchor, double degrees, const NSStringAttributes& style)
{
    NSGraphicsContext::saveGraphicsState();
    NSAffineTransform turn;
    // The origin moves to the anchor before the turn, so the text drawn at (0, 0) pivots there; in
    // the other order the anchor itself would swing away.
    turn.translateXBy_yBy(anchor.x(), anchor.y());
    turn.rotateByDegrees(-degrees);
    turn.concat();
    NSStringDrawing::drawAtPoint_withAttributes(text, NSPoint(0, 0), style);
    NSGraphicsContext::restoreGraphicsState();
}
} // namespace AnnotationStyle
