// Sizes of annotation and measurement texts fitted to the width of the image they belong to, so that
// they keep their proportion on screen and in rendered bitmaps, and the text measure of annotations.
#pragma once

#include "CRect.h"
#include "CStringA.h"
#include "GfxTypes.h"

#include <string>

class CAnnotation;
class ITextMeasurer;

// The sample every fitting measures; it stands for a typical patient line.
inline constexpr std::u16string_view kFontFitSample = u"Anonymous^Anonymous, M, 01/01/2000";

// One kind of text as the options describe it.
struct FontFitStyle
{
    std::u16string face = u"Verdana";
    int weight = 400; // exactly 400: regular; anything else: bold
    bool italic = false;
    bool underline = false;
    int factor = 40; // percentage of the image width the sample may take (12 to 80)

    bool operator==(const FontFitStyle&) const = default;
};

struct FontFitOptions
{
    FontFitStyle annotation;
    FontFitStyle measurement;

    bool operator==(const FontFitOptions&) const = default;
};

// The options the fittings read; setting them drops every remembered size. A factor outside 12 to 80
// reads as 40, as the options reader keeps it. Safe to call while other threads fit.
void SetFontFitOptions(const FontFitOptions& options);
FontFitOptions GetFontFitOptions();
// Forgets the remembered sizes (for a change of the measurer, whose metrics they reflect).
void ClearFontFitCache();

// The font of a style at an em height of px pixels.
GfxFont FontFitFont(const FontFitStyle& style, int px);

// The largest size from 144 down at which the sample is no wider than limit pixels, or 1.
int FitFontSize(ITextMeasurer& measurer, const FontFitStyle& style, int limit);

// Annotation texts of an image width pixels wide: 12 for width 0, else 4 to 144.
int GetAnnotationFontSize(ITextMeasurer& measurer, int width);
// Measurement texts, 1 to 144 (width 0 gives 1); the first form measures with the installed measurer.
int GetMeasurementFontSize(int width);
int FitMeasurementFontSize(ITextMeasurer& measurer, int width);

// Width and height in pixels of the annotation's text: text annotations in their own font, measurements
// in the measurement font at the fitted size; 0 x 0 for arrows and annotations without text. The text
// is decoded with the data set's Specific Character Set term. Installed as the core's text-measure hook,
// it is what the core's GetTextExtent answers.
CSize AnnotationTextExtent(CAnnotation& annotation, CStringA codePage);
