// Which menu and toolbar items of the main window are enabled, by tag alone, and what check marks,
// toolbar pictures, selected toolbar item and palette the items show. The rules read a snapshot of the
// program's state, so they can be run over any state without windows.
#pragma once

#include "MacTypes.h"

#include <QString>
#include <optional>

// What the rules read. "Series" is the document's active series; the per-series values are those of its
// core series (false or 0 without one).
struct ItemValidationState
{
    // The document.
    uint64_t seriesCount = 0;
    bool canUndo = false;
    bool canRedo = false;
    // DICOMDIR series are still loading.
    bool loading = false;
    // The first ejectable medium holds a DICOMDIR file at its root.
    bool discDICOMDIR = false;

    // The active series.
    bool hasSeries = false;
    bool dicomSeries = false;
    unsigned long frames = 0;
    unsigned long actualFrames = 0;
    unsigned long files = 0;
    long activeFrame = 0;
    bool hasImage = false;
    bool hasActiveFile = false;
    // Another open series of the active one's study or patient.
    bool sameStudyOpen = false;
    bool samePatientOpen = false;
    // 16 bits allocated and not palette colour: the series' first file, the file of the active frame.
    bool firstFile16Bit = false;
    bool activeFrameFile16Bit = false;
    bool activeFileLacksPreamble = false;
    bool activeFileMultiFrame = false;
    // Some frame carries an annotation or a region of interest; or a polyline too.
    bool framesHaveAnnotationsOrRois = false;
    bool framesHaveAnnotationsRoisOrPolylines = false;
    bool usModality = false;
    bool mprModality = false;
    bool hasPixelSpacing = false;
    bool hasUSRegions = false;
    // 0 pixels, 1 millimetres, 2 centimetres, 3 ultrasound region units.
    int unit = 0;
    bool monoImage = false;
    bool paletteImageWithPalette = false;
    // 0 grayscale to 11.
    int palette = 0;
    bool regionExists = false;
    bool anyRegionExists = false;
    bool canInvertSelection = false;
    bool regionCanUndo = false;
    bool regionCanRedo = false;
    unsigned long keptSelections = 0;

    // The current mouse tool.
    int tool = 0;
    // Stored options.
    bool applyProcessingToRange = false;
    bool applySelectionToRange = false;
    bool applyAnnotationsToRange = false;
    bool applyZoomToRange = false;
    bool viewAnnotations = false;
    bool viewTextsAndArrows = false;
    bool viewMeasurements = false;
    bool viewSelections = false;
    bool viewKeptSelections = false;
    bool viewRegionsOfInterest = false;
    bool viewOverlays = false;

    // The views and the shell.
    bool synchronizedSeriesFrames = false;
    bool synchronizedSeriesLevelWindow = false;
    bool drawCrossReferenceLines = false;
    bool showAllLocalizerLines = false;
    bool mprViewHidden = true;
    bool seriesOrMPRViewVisible = false;
    bool showHorizontalRuler = false;
    bool showVerticalRuler = false;
    bool showGrid = false;
    bool dbHasSelectedResults = false;
    bool networkHasSelectedResults = false;
    bool pasteboardHasItems = false;
    bool hasDicomNodes = false;
};

struct MenuItemValidation
{
    bool enabled = true;
    // The state to give the item; none leaves it as it is.
    std::optional<long> check;
    // Why a greyed item is greyed, shown as its tip; empty for the others.
    QString toolTip;
};

struct ToolbarItemValidation
{
    bool enabled = true;
    // The picture the item shows from now on; none keeps its picture.
    std::optional<NSString> imageName;
    // The identifier the toolbar shows as selected; none leaves the selection alone.
    std::optional<NSString> selectedIdentifier;
    // The palette pop-up's item to select.
    std::optional<long> paletteTag;
};

MenuItemValidation ValidateMenuItemTag(NSInteger tag, const ItemValidationState& state);
ToolbarItemValidation ValidateToolbarItemTag(NSInteger tag, const ItemValidationState& state);

// The disc viewer's rules: the same menus and toolbar without the commands it lacks (database, network,
// editing, saving, selections and the others), keyed by its own tags; a tag without a rule is enabled.
MenuItemValidation ValidateDiscViewerMenuItemTag(NSInteger tag, const ItemValidationState& state);
ToolbarItemValidation ValidateDiscViewerToolbarItemTag(NSInteger tag, const ItemValidationState& state);
