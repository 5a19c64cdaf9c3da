// What the series model asks of the front end (platform images, range switches, annotation fonts and
// colours, text measurement), as free functions a front end replaces once at start-up.
#pragma once

#include "CRect.h"
#include "CStringA.h"
#include "MAnnotation.h"

#include <string>

class CAnnotation;
class CDicomFile;
class MCImage;

// The table behind the free functions below. Every entry has a default that needs no display: platform
// images are owned 24-bit copies, switches are off, overlays on, fonts "Geneva" and the text extent a
// fixed cell per byte. Install a table before any series is built; the entries must be thread-safe.
struct FrontEndServices
{
    void* (*fillUIImage)(CDicomFile*, MCImage*, unsigned long, bool, int, bool, bool, int);
    void* (*createEmptyUIImage)(CDicomFile*, MCImage*, unsigned long, bool, int);
    void (*discardUIImage)(void*&);
    bool (*getViewOverlays)();
    int (*getOverlayColor)();
    bool (*getApplyProcessingToRange)();
    bool (*getApplySelectionToRange)();
    bool (*getApplyAnnotationsToRange)();
    int (*getAnnotationColor)();
    int (*getDistanceColor)();
    int (*getAngleColor)();
    _MFONT (*getAnnotationFont)();
    _MFONT (*getMeasurementFont)();
    CSize (*getTextExtent)(CAnnotation&, CStringA);
    // The platform image of an image a frame made itself (a filter, resize or undo step), drawn as it is
    // rather than from the file's stored pixels; null: fillUIImage makes it.
    void* (*fillProcessedUIImage)(CDicomFile*, MCImage*, unsigned long, bool, int, bool, bool, int) = nullptr;

    static FrontEndServices Defaults();
};

void SetFrontEndServices(const FrontEndServices& services);
const FrontEndServices& GetFrontEndServices();

// Platform image of a frame: file, image, frame number, draw overlays, overlay colour, MONOCHROME1,
// VOI LUT switch, VOI LUT index. Owned by the caller, released with DiscardUIImage; null on failure.
void* FillUIImage(CDicomFile* file, MCImage* image, unsigned long frame, bool overlays, int overlayColor,
                  bool mono1, bool useVOILUT, int voiLUTIndex);
// The same for an image the frame made itself, through fillProcessedUIImage when the front end gives one.
void* FillProcessedUIImage(CDicomFile* file, MCImage* image, unsigned long frame, bool overlays,
                           int overlayColor, bool mono1, bool useVOILUT, int voiLUTIndex);
void* CreateEmptyUIImage(CDicomFile* file, MCImage* image, unsigned long frame, bool overlays,
                         int overlayColor);
void DiscardUIImage(void*& image);
bool GetViewOverlays();
// Colours below are packed red in bits 0-7, green 8-15, blue 16-23.
int GetOverlayColor();
bool GetApplyProcessingToRange();
bool GetApplySelectionToRange();
bool GetApplyAnnotationsToRange();
int GetAnnotationColor();
int GetDistanceColor();
int GetAngleColor();
_MFONT GetAnnotationFont();
_MFONT GetMeasurementFont();
// Width and height in pixels of the annotation's text in the given Specific Character Set term.
CSize GetTextExtent(CAnnotation& annotation, CStringA codePage);

// Set by the front end at start-up; empty until then.
extern std::string g_strApplicationName;
extern std::string g_strApplicationVersion;
