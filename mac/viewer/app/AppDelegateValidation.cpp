// Menu and toolbar items are enabled by their tags from a snapshot of the document, the active series,
// the current tool, the stored options and the views; validation changes nothing else but the check
// marks, the switches' toolbar pictures, the selected tool item and the palette pop-up.
#include "AppDelegate.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "DicomNetLib.h"
#include "FrontEndServices.h"
#include "MCImage.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSPopUpButton.h"
#include "NSTool.h"
#include "NSToolbar.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSViewMPR.h"
#include "NSViewSeries.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <initializer_list>

namespace
{
// 16 bits allocated and not palette colour.
bool Is16BitFile(const CDicomFile* file)
{
    return file && file->m_nBitsAllocated == 16 && !file->IsPaletteColor();
}

// The first ejectable medium holds a DICOMDIR file (not a folder of that name) at its root.
bool DiscHoldsDICOMDIR()
{
    const NSString path = AppDelegate::discDICOMDIRPath();
    const QFileInfo dicomdir(path);
    return !path.isEmpty() && dicomdir.exists() && !dicomdir.isDir();
}

bool PasteboardHoldsItems()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && !data->formats().isEmpty();
}

bool HasDicomNodes()
{
    std::vector<_SERVERLIST> nodes;
    DNL_GetServerList(nodes);
    return !nodes.empty();
}
} // namespace

ItemValidationState AppDelegate::validationState(std::optional<NSInteger> forTag)
{
    const auto needed = [&](std::initializer_list<NSInteger> tags)
    { return !forTag || std::find(tags.begin(), tags.end(), *forTag) != tags.end(); };
    ItemValidationState s;
    s.seriesCount = theDoc ? theDoc->getSeriesCount() : 0;
    s.canUndo = theDoc && theDoc->canUndo();
    s.canRedo = theDoc && theDoc->canRedo();
    // Also frees the jobs of a finished load.
    s.loading = clThread.IsRunning();
    if (needed({1018, 1019})) s.discDICOMDIR = DiscHoldsDICOMDIR();

    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    s.hasSeries = active != nullptr;
    s.dicomSeries = series != nullptr;
    if (active)
    {
        s.frames = active->getFrameCount();
        s.actualFrames = active->getActualFrameCount();
        s.files = active->getFileCount();
        s.activeFrame = active->getActiveFrame();
        s.hasActiveFile = active->getActiveDicomFile() != nullptr;
    }
    if (series)
    {
        // What the data sets say is kept by the wrappers: asking the files would walk their elements
        // for every item validated.
        const DICOMSeries::DataSetFacts& facts = active->getDataSetFacts();
        for (uint64_t i = 0; i < s.seriesCount; ++i)
        {
            DICOMSeries* other = theDoc->getSeries(i);
            if (!other || other == active || !other->getDICOMSeries()) continue;
            const DICOMSeries::DataSetFacts& theirs = other->getDataSetFacts();
            s.sameStudyOpen = s.sameStudyOpen || DICOMSeries::isTheSameStudy(facts, theirs);
            s.samePatientOpen = s.samePatientOpen || DICOMSeries::isTheSamePatient(facts, theirs);
        }
        s.firstFile16Bit = Is16BitFile(series->GetDicomFile(0ul));
        if (s.activeFrame >= 0)
            s.activeFrameFile16Bit = Is16BitFile(series->GetDicomFileFromFrame((unsigned long)s.activeFrame));
        if (const CDicomFile* file = series->GetDicomFile())
        {
            s.activeFileLacksPreamble = !file->GetHasPreable();
            // Frames removed from the series stay in the file until it is written: what counts is how
            // many of its frames the series still shows.
            unsigned long shown = 0;
            if (file->m_nFrames > 1 && needed({2190}))
                for (unsigned long p = 0; p < series->GetFrameVectorCount() && shown < 2; ++p)
                    if (const CDicomFrame* frame = series->GetFrameAt(p); frame && frame->GetDicomFile() == file)
                        ++shown;
            s.activeFileMultiFrame = shown > 1;
        }
        // An annotation or a region of interest answers both questions; a polyline only the second.
        const unsigned long frames = needed({2091, 4080}) ? series->GetFrameCount() : 0;
        for (unsigned long n = 0; n < frames && !s.framesHaveAnnotationsOrRois; ++n)
        {
            const bool annotated = series->GetAnnotationCount(n) != 0 || series->GetRoiCount(n) != 0;
            s.framesHaveAnnotationsOrRois = annotated;
            s.framesHaveAnnotationsRoisOrPolylines =
                s.framesHaveAnnotationsRoisOrPolylines || annotated || series->GetPolylineCount(n) != 0;
        }
        s.usModality = facts.us;
        s.mprModality = facts.ct || facts.mr || facts.pt || facts.enhancedUS;
        s.hasPixelSpacing = facts.pixelSpacing;
        s.hasUSRegions = series->HasUSRegions();
        s.unit = int(series->GetUnit());
        if (MCImage* image = series->GetImage())
        {
            // The wrapper's picture is made from this image; asking for the picture would draw it.
            s.hasImage = true;
            s.monoImage = image->IsMonoImage();
            s.paletteImageWithPalette = image->IsPaletteColor() && image->GetImagePalette() != nullptr;
        }
        s.palette = series->GetPalette();
        s.regionExists = series->RegionExists();
        s.anyRegionExists = series->AnyRegionExists();
        s.canInvertSelection = series->CanInvertSelection();
        s.regionCanUndo = series->RegionCanUndo();
        s.regionCanRedo = series->RegionCanRedo();
        s.keptSelections = series->GetSelectionCount();
    }

    s.tool = NSTool::getTool();
    s.applyProcessingToRange = GetApplyProcessingToRange();
    s.applySelectionToRange = GetApplySelectionToRange();
    s.applyAnnotationsToRange = GetApplyAnnotationsToRange();
    s.applyZoomToRange = GetApplyZoomToRange();
    s.viewAnnotations = GetViewAnnotations();
    s.viewTextsAndArrows = GetViewTextsAndArrows();
    s.viewMeasurements = GetViewMeasurements();
    s.viewSelections = GetViewSelections();
    s.viewKeptSelections = GetViewKeptSelections();
    s.viewRegionsOfInterest = GetViewRegionsOfInterest();
    s.viewOverlays = GetViewOverlays();

    if (viewSeries)
    {
        s.synchronizedSeriesFrames = viewSeries->getSynchronizedSeriesFrames();
        s.synchronizedSeriesLevelWindow = viewSeries->getSynchronizedSeriesLevelWindow();
        s.drawCrossReferenceLines = viewSeries->getDrawCrossReferenceLines();
    }
    if (viewMPR) s.showAllLocalizerLines = viewMPR->getShowAllLocalizerLines();
    s.mprViewHidden = !viewMPR || viewMPR->isHidden();
    s.seriesOrMPRViewVisible = (viewSeries && !viewSeries->isHidden()) || !s.mprViewHidden;
    s.showHorizontalRuler = bShowHorizontalRuler;
    s.showVerticalRuler = bShowVerticalRuler;
    s.showGrid = bShowGrid;
    s.dbHasSelectedResults = bDBHasSelectedResults;
    s.networkHasSelectedResults = bNetworkHasSelectedResults;
    if (needed({2170})) s.pasteboardHasItems = PasteboardHoldsItems();
    if (needed({16030})) s.hasDicomNodes = HasDicomNodes();
    return s;
}

namespace
{
// The disc viewer keys its own, smaller set of items.
#ifdef OSTRANE
constexpr auto ValidateMenuItemOfThisViewer = ValidateDiscViewerMenuItemTag;
constexpr auto ValidateToolbarItemOfThisViewer = ValidateDiscViewerToolbarItemTag;
#else
constexpr auto ValidateMenuItemOfThisViewer = ValidateMenuItemTag;
constexpr auto ValidateToolbarItemOfThisViewer = ValidateToolbarItemTag;
#endif
} // namespace

// Marks an item's tip as the validation's own.
constexpr const char* kGreyedTip = "greyedTip";

bool AppDelegate::performAction(const NSString& action, NSObject* sender)
{
    const bool performed = NSRegisteredActionTarget<AppDelegate>::performAction(action, sender);
    forgetDataSetFacts();
    return performed;
}

void AppDelegate::forgetDataSetFacts()
{
    for (uint64_t i = 0; theDoc && i < theDoc->getSeriesCount(); ++i)
        if (DICOMSeries* series = theDoc->getSeries(i)) series->forgetDataSetFacts();
}

bool AppDelegate::validateMenuItem(NSMenuItem* item)
{
    if (!item) return false;
    const MenuItemValidation result = ValidateMenuItemOfThisViewer(item->tag(), validationState(item->tag()));
    if (result.check) item->setState(*result.check);
    // A greyed item says why in its tip; the tip goes again once the item is enabled.
    if (QAction* action = item->qAction();
        action && (!result.toolTip.isEmpty() || action->property(kGreyedTip).toBool()))
    {
        action->setToolTip(result.toolTip);
        action->setProperty(kGreyedTip, !result.toolTip.isEmpty());
    }
    return result.enabled;
}

bool AppDelegate::validateToolbarItem(NSToolbarItem* item)
{
    if (!item) return false;
    const ToolbarItemValidation result =
        ValidateToolbarItemOfThisViewer(item->tag(), validationState(item->tag()));
    if (result.imageName)
        if (NSImage* image = NSImage::imageNamed(*result.imageName)) item->setImage(image);
    NSToolbar* bar = item->toolbar() ? item->toolbar() : toolbar;
    if (result.selectedIdentifier && bar) bar->setSelectedItemIdentifier(*result.selectedIdentifier);
    if (result.paletteTag && menuPalettes) menuPalettes->selectItemWithTag(*result.paletteTag);
    return result.enabled;
}
