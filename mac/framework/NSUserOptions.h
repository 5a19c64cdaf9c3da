// The stored options of the macOS programs: the option variables, their loading from and saving to
// the user defaults, and the getters through which the core and the programs read them.
#pragma once

#include "CRect.h"
#include "CStringA.h"
#include "DicomLib.h"
#include "FrontEndServices.h"
#include "MacTypes.h"
#include "NSColor.h"
#include "NSLevelWindow.h"
#include "NSMutableArray.h"

class CAnnotation;

// g_bUseExtDictionary and g_strExtDictionaryFile (UTF-8 path) are the core's (DicomLib.h).

// Constructing one (the programs do at launch) hands the core this module's getters and the frame
// picture bridge (DicomImage), in place of the core's defaults.
class NSUserOptions
{
  public:
    NSUserOptions();
    static void installFrontEndServices();
};

extern bool bViewAnnotations;
extern bool bViewTextAndArrows;
extern bool bViewMeasurements;
extern bool bViewSelections;
extern bool bViewKeptSelections;
extern bool bViewRegionsOfInterest;
extern bool bViewOverlays;
extern bool bApplyZoomToRange;
extern bool bApplySelectionToRange;
extern bool bApplyProcessingToRange;
extern bool bApplyAnnotationsToRange;
extern bool bApplyWindowToRange;
extern bool g_bLoadSeriesAutomatically;
extern bool g_bShowAnnotationsInUS;
extern bool g_bShowAnnotationsInOT;
extern bool g_bDrawShapeCenter;
extern bool bUseSeriesTemplate;
extern CStringA strSeriesTemplateFile;
extern NSColor colorAnnotation;
extern NSColor colorDistance;
extern NSColor colorAngle;
extern NSColor colorROI;
extern NSColor colorPolyline;
extern NSColor colorOverlay;
extern NSString strAnnotationFontName;
extern NSString strMeasurementFontName;
extern int nAnnotationFontFactor;
extern int nMeasurementFontFactor;
extern int nAnnotationLineWidth;
// Null until LoadLevelWindows ran.
extern NSMutableArray<NSLevelWindow> g_arLevelWindows;
// The application's display name; it titles every message box.
extern NSString g_nsApplication;

// Loading and saving by group.
void LoadFrameRangeOptions();
void SaveFrameRangeOptions();
void LoadOtherOptions();
void SaveOtherOptions();
void LoadAnnotationProperties();
void SaveAnnotationProperties();
void LoadAnonymizingOptions();
void SaveAnonymizingOptions();
void LoadLevelWindows();
void LoadLevelWindowDefaults();
void SaveLevelWindows();
void LoadMouseOptions();
void SaveMouseOptions();
void LoadDefaultAnnotations();
void SaveDefaultAnnotations();

// Apply-to-range switches; each setter saves the group at once. The processing, selection and
// annotation getters are the core's (they answer through the installed services).
bool GetApplyZoomToRange();
bool GetApplyWindowToRange();
void SetApplyZoomToRange(bool value);
void SetApplySelectionToRange(bool value);
void SetApplyProcessingToRange(bool value);
void SetApplyAnnotationsToRange(bool value);
void SetApplyWindowToRange(bool value);

bool GetLoadSeriesAutomatically();
bool GetShowAnnotationsInUS();
bool GetShowAnnotationsInOT();
bool GetDrawShapeCenter();
bool GetUseExtDictionary();
NSString GetExtDictionaryFile();
bool GetUseSeriesTemplate();
CStringA GetSeriesTemplateFile();

bool GetViewAnnotations();
bool GetViewKeptSelections();
bool GetViewRegionsOfInterest();
// Switched on while the current tool works on what they show.
bool GetViewTextsAndArrows();
bool GetViewMeasurements();
bool GetViewSelections();

// Packed red in bits 0-7, green 8-15, blue 16-23 (the annotation, distance, angle and overlay
// getters are the core's).
int GetPolylineColor();
int PackOptionColor(const NSColor& color);
NSColor UnpackOptionColor(int packed);

int GetLineWidth();
NSString GetAnnotationFontName();
NSString GetMeasurementFontName();
int GetAnnotationFontFactor();
int GetMeasurementFontFactor();
// The largest size from 144 down to 2 points at which the sample text fits into the factor's share
// of the image width; 1 when none does, 0 when the share is below one pixel.
int GetAnnotationFontSize(int imageWidth);
int GetMeasurementFontSize(int imageWidth);
// The stored sensitivity clamped to 1-100 (views divide 100 by it).
int GetMouseSensitivity();

// The translation of a user-visible text in the current language, without the mnemonic a row shared
// with a menu item carries; a text without a row comes back as it is.
NSString LoadLocaleText(const NSString& text);
// The translation with its mnemonic, for menu items and buttons.
NSString LoadLocaleMenuText(const NSString& text);
// A printf-style text: its format is looked up as the key, then filled in (the translation keeps the
// conversions in their order).
NSString LoadLocaleFormat(const char* format, ...);
// The name a first save proposes for a file: "copy of NAME" in the user's language; a name that says
// so already (in English or in that language) comes back as it is.
NSString CopyOfName(const NSString& name);
// Marks a text kept for later that an alert or wait panel looks up where it shows it; the text is
// returned as it is (the key lists find it by this mark).
inline NSString LocaleKey(NSString key)
{
    return key;
}
