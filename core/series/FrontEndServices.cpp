/*
 * Routes the series model's requests to the front end through one table of function pointers,
 * g_services, which starts with defaults that work on MCImage alone. SetFrontEndServices copies a
 * whole new table over it, and the free functions below then forward their arguments to the
 * matching entry. They call it without a null test, so a front end should start from Defaults()
 * and override entries; fillProcessedUIImage alone may stay null. The table is read without a
 * lock, so it has to be installed before other threads call in.
 */
#include "FrontEndServices.h"

#include "CAnnotation.h"
#include "MCImage.h"

#include <atomic>
#include <cstring>
#include <memory>

std::string g_strApplicationName;
std::string g_strApplicationVersion;

namespace
{
_MFONT DefaultFont()
{
    _MFONT font;
    std::strcpy(font.lfFaceName, "Geneva");
    font.nSize = 12;
    font.nWeight = 400;
    return font;
}

// An owned 24-bit copy of the frame through its window, inverted for MONOCHROME1.
void* DefaultFill(CDicomFile*, MCImage* image, unsigned long, bool, int, bool mono1, bool, int)
{
    // The source image is left as it is; the unique_ptr frees the copy if the conversion fails.
    if (!image || !image->GetImage()) return nullptr;
    auto copy = std::make_unique<MCImage>(image);
    if (copy->GetImageBitCount() != 24 && !copy->ConvertTo24Bit()) return nullptr;
    if (mono1)
    {
        unsigned char* bits = copy->GetImageBits();
        // The first factor is widened so that the product is formed in size_t. Rows are taken as
        // tightly packed, three bytes a pixel; a byte of 20 becomes 235.
        const size_t bytes = size_t(copy->GetWidth()) * copy->GetHeight() * 3;
        for (size_t k = 0; k < bytes; ++k)
            bits[k] = uint8_t(255 - bits[k]);
    }
    return copy.release();
}

void* DefaultEmpty(CDicomFile*, MCImage* image, unsigned long, bool, int)
{
    if (!image || !image->GetImage()) return nullptr;
    return MCImage::CreateEmptyImage(image->GetWidth(), image->GetHeight(), 24, 0);
}

void DefaultDiscard(void*& image)
{
    // The cast restores the type DefaultFill and DefaultEmpty allocated, without which delete
    // could not run the destructor.
    delete static_cast<MCImage*>(image);
    image = nullptr;
}

// A fixed cell per byte of text that grows with the font size: 8 x 16 pixels at 12 points.
CSize DefaultExtent(CAnnotation& annotation, CStringA)
{
    const int size = annotation.GetFont() && annotation.GetFontSize() > 0 ? annotation.GetFontSize() : 12;
    const char* text = annotation.GetText();
    const int length = text ? int(std::strlen(text)) : 0;
    // Multiplying before dividing keeps the integer result: at 10 points a cell is 20 / 3 = 6 wide
    // and 10 + 3 = 13 high, so three bytes measure 18 x 13.
    return CSize(length * (size * 2 / 3), size + size / 3);
}

FrontEndServices g_services = FrontEndServices::Defaults();
} // namespace

// The entries set here have no initialiser in the struct, so a new entry needs a default here too.
// fillProcessedUIImage stays null, which sends processed images to fillUIImage.
FrontEndServices FrontEndServices::Defaults()
{
    FrontEndServices s;
    s.fillUIImage = DefaultFill;
    s.createEmptyUIImage = DefaultEmpty;
    s.discardUIImage = DefaultDiscard;
    s.getViewOverlays = [] { return true; };
    s.getOverlayColor = [] { return 0x00FFFF; }; // yellow
    s.getApplyProcessingToRange = [] { return false; };
    s.getApplySelectionToRange = [] { return false; };
    s.getApplyAnnotationsToRange = [] { return false; };
    s.getAnnotationColor = [] { return 0x00FF00; }; // green
    s.getDistanceColor = [] { return 0x00FFFF; };   // yellow
    s.getAngleColor = [] { return 0xFFFF00; };      // cyan
    s.getAnnotationFont = DefaultFont;
    s.getMeasurementFont = DefaultFont;
    s.getTextExtent = DefaultExtent;
    return s;
}

void SetFrontEndServices(const FrontEndServices& services)
{
    g_services = services;
}

// Refers to the live table, so a later SetFrontEndServices shows through a reference already held.
const FrontEndServices& GetFrontEndServices()
{
    return g_services;
}

void* FillUIImage(CDicomFile* file, MCImage* image, unsigned long frame, bool overlays, int overlayColor,
                  bool mono1, bool useVOILUT, int voiLUTIndex)
{
    return g_services.fillUIImage(file, image, frame, overlays, overlayColor, mono1, useVOILUT, voiLUTIndex);
}

void* FillProcessedUIImage(CDicomFile* file, MCImage* image, unsigned long frame, bool overlays,
                           int overlayColor, bool mono1, bool useVOILUT, int voiLUTIndex)
{
    auto* fill = g_services.fillProcessedUIImage ? g_services.fillProcessedUIImage : g_services.fillUIImage;
    return fill(file, image, frame, overlays, overlayColor, mono1, useVOILUT, voiLUTIndex);
}

void* CreateEmptyUIImage(CDicomFile* file, MCImage* image, unsigned long frame, bool overlays,
                         int overlayColor)
{
    return g_services.createEmptyUIImage(file, image, frame, overlays, overlayColor);
}

void DiscardUIImage(void*& image)
{
    // A replacement entry is not called for null, and the caller's pointer is cleared even if the
    // entry leaves it set.
    if (image) g_services.discardUIImage(image);
    image = nullptr;
}

bool GetViewOverlays()
{
    return g_services.getViewOverlays();
}
int GetOverlayColor()
{
    return g_services.getOverlayColor();
}
bool GetApplyProcessingToRange()
{
    return g_services.getApplyProcessingToRange();
}
bool GetApplySelectionToRange()
{
    return g_services.getApplySelectionToRange();
}
bool GetApplyAnnotationsToRange()
{
    return g_services.getApplyAnnotationsToRange();
}
int GetAnnotationColor()
{
    return g_services.getAnnotationColor();
}
int GetDistanceColor()
{
    return g_services.getDistanceColor();
}
int GetAngleColor()
{
    return g_services.getAngleColor();
}
_MFONT GetAnnotationFont()
{
    return g_services.getAnnotationFont();
}
_MFONT GetMeasurementFont()
{
    return g_services.getMeasurementFont();
}
CSize GetTextExtent(CAnnotation& annotation, CStringA codePage)
{
    return g_services.getTextExtent(annotation, codePage);
}
