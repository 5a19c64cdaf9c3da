// How annotations and measurements are drawn wherever they appear, on the screen or burnt into a
// picture: their colour, font face and decoded text, and texts turned along a measured line.
#pragma once

#include "MacTypes.h"
#include "NSColor.h"

struct _MRGBQUAD;
class CAnnotation;
class CDicomFile;
struct NSStringAttributes;

namespace AnnotationStyle
{
NSColor AnnotationColour(const _MRGBQUAD& colour);
// The annotation's own face, else the measurement face.
NSString FontNameOf(const CAnnotation& annotation);
// The text decoded with the file's character set (none without a file); empty for null.
NSString TextOf(CDicomFile* file, const char* text);
// Draws the text turned by -degrees about its top-left corner at the anchor; later drawing is upright.
void DrawTurned(const NSString& text, const NSPoint& anchor, double degrees, const NSStringAttributes& style);
} // namespace AnnotationStyle
