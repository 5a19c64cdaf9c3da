// The Tools menu, which makes a mouse tool current, and the Selection menu, which makes, changes,
// keeps, restores, inspects and exports the pixel selection of the active frame.
#include "AppDelegate.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "FrontEndServices.h"
#include "MCImage.h"
#include "MCRegion.h"
#include "NSCurrentSelectionInformation.h"
#include "NSFeather.h"
#include "NSKeptSelectionInformation.h"
#include "NSPopUpButton.h"
#include "NSSavePanel.h"
#include "NSTool.h"
#include "NSToolbar.h"
#include "NSUSROIInfo.h"
#include "NSUSSelectionInfo.h"
#include "NSUtilities.h"
#include "NSViewFrames.h"
#include "NSViewMPR.h"
#include "NSViewSeries.h"
#include "SelectionTextFile.h"

#include <QGuiApplication>



// ---- Tools menu ----
void AppDelegate::selectTool(int tool, const char* item, NSPopUpButton* popUp, long tag)
{
    // The tool is set before onToolChanged runs, so the views are notified when the new tool is
    // already current. The two steps between are optional: a null item leaves the toolbar's
    // selected item alone, and a null pop-up, as when the toolbar has none of that name, is
    // skipped.
    NSTool::setTool(tool);
    if (item && toolbar) toolbar->setSelectedItemIdentifier(QString::fromLatin1(item));
    if (popUp) popUp->selectItemWithTag(tag);
    onToolChanged();
}

// Each macro writes one menu handler. This one is for tools outside the two grouped pop-ups, so
// the tag 0 it passes is never used.
#define QM_TOOL(Name, Tool)                                                                                  \
    void AppDelegate::Name(NSObject*) { selectTool(Tool, nullptr, nullptr, 0); }
// The tag picks the entry within the Selection pop-up. The rectangle line, for instance, becomes
// selectTool(4, "Selection", menuSelection, 9071), which sets tool 4 and selects the entry tagged
// 9071.
#define QM_SELECTION_TOOL(Name, Tool, Tag)                                                                   \
    void AppDelegate::Name(NSObject*) { selectTool(Tool, "Selection", menuSelection, Tag); }
#define QM_ANGLE_TOOL(Name, Tool, Tag)                                                                       \
    void AppDelegate::Name(NSObject*) { selectTool(Tool, "Angle", menuAngle, Tag); }
// The numbers go unchanged to NSTool::setTool and are not continuous: 12, 17 to 19 and 28 to 30
// have no command here. Adding or reordering lines must not renumber the others.
QM_TOOL(onMenuToolsPanHand, 1)
QM_TOOL(onMenuToolsFrameBrowser, 2)
QM_TOOL(onMenuToolsLevelWindow, 3)
QM_SELECTION_TOOL(onMenuToolsSelectionRectangle, 4, 9071)
QM_SELECTION_TOOL(onMenuToolsSelectionPolygon, 5, 9072)
QM_SELECTION_TOOL(onMenuToolsSelectionCircle, 6, 9073)
QM_SELECTION_TOOL(onMenuToolsSelectionEllipse, 7, 9074)
QM_SELECTION_TOOL(onMenuToolsSelectionFreeHand, 8, 9075)
QM_SELECTION_TOOL(onMenuToolsSelectionMagicWand, 9, 9076)
QM_SELECTION_TOOL(onMenuToolsSelectionEyedropper, 10, 9077)
QM_TOOL(onMenuToolsIntensityColorPicker, 11)
QM_TOOL(onMenuToolsMeasureDistance, 13)
QM_ANGLE_TOOL(onMenuToolsMeasureAngle1, 14, 9131)
QM_ANGLE_TOOL(onMenuToolsMeasureAngle2, 15, 9132)
QM_ANGLE_TOOL(onMenuToolsMeasureCobbAngle, 16, 9133)
QM_TOOL(onMenuToolsCropTool, 20)
QM_TOOL(onMenuToolsAnnotationText, 21)
QM_TOOL(onMenuToolsAnnotationArrow, 22)
QM_TOOL(onMenuToolsMoveAnnotation, 23)
QM_TOOL(onMenuToolsEraseAnnotation, 24)
QM_TOOL(onMenuToolsZoomInOut, 25)
QM_TOOL(onMenuToolsZoomWindow, 26)
QM_TOOL(onMenuToolsDynamicZoom, 27)
QM_TOOL(onMenuToolsROITool, 31)
QM_TOOL(onMenuToolsRectangularROITool, 32)
QM_TOOL(onMenuToolsPolyline, 33)
#undef QM_TOOL
#undef QM_SELECTION_TOOL
#undef QM_ANGLE_TOOL

void AppDelegate::onToolChanged()
{
    // Every view drops what the previous tool had begun.
    for (NSViewFrames* view : {static_cast<NSViewFrames*>(viewFrames), static_cast<NSViewFrames*>(viewSeries),
                               static_cast<NSViewFrames*>(viewMPR)})
        if (view) view->onToolChanged();
    // One redraw after the loop covers the views together, once they have all been told.
    redrawViews();
}

// Commands that leave a selection behind call this, and it may be called while the timers already
// run, as when Select All is chosen twice. The casts give the three view types one common base so
// that a single loop serves them; views that do not exist are skipped.
void AppDelegate::startViewTimer()
{
    for (NSViewFrames* view : {static_cast<NSViewFrames*>(viewFrames), static_cast<NSViewFrames*>(viewSeries),
                               static_cast<NSViewFrames*>(viewMPR)})
        if (view) view->startTimer();
}

// The counterpart of startViewTimer, over the same three views. Deselect calls it, and so do undo
// and redo when they end up with no region.
void AppDelegate::stopViewTimer()
{
    for (NSViewFrames* view : {static_cast<NSViewFrames*>(viewFrames), static_cast<NSViewFrames*>(viewSeries),
                               static_cast<NSViewFrames*>(viewMPR)})
        if (view) view->stopTimer();
}

// ---- Selection menu ----
namespace
{
// A non-null result also proves that the document exists, which is why handlers that tested it use
// theDoc without a test of their own.
CDicomSeries* ActiveSeries(DICOMDocument* doc)
{
    DICOMSeries* wrapper = doc ? doc->getSeries() : nullptr;
    return wrapper ? wrapper->getDICOMSeries() : nullptr;
}

// With the selection applying to the range, the active frame must lie in it; otherwise the command
// warns and does nothing.
bool InFrameRange(CDicomSeries* series)
{
    // A series of one frame passes whatever the range says, as does any series while the range
    // option is off.
    if (!GetApplySelectionToRange() || series->GetFrameCount() <= 1) return true;
    const long active = series->GetActiveFrame();
    // Both ends belong to the range: with a range of 5 to 10, frame 10 passes and frame 11 brings
    // the warning. The casts keep the comparison signed, like the active frame number.
    if (long(series->GetFrameRangeFrom()) <= active && active <= long(series->GetFrameRangeTo())) return true;
    NSUtilities::showWarningMessage(QStringLiteral("Error: This frame is out of frame range!"));
    return false;
}
} // namespace

void AppDelegate::onMenuSelectionSelectAll(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    MCImage* image = series ? series->GetImage() : nullptr;
    if (!image) return;
    // Right and bottom are the last column and row, not the size: an image of 512 by 256 gives (0,
    // 0, 511, 255).
    CRect rc(0, 0, int(image->GetWidth()) - 1, int(image->GetHeight()) - 1);
    series->NewRegion((unsigned long)series->GetActiveFrame(), rc);
    startViewTimer();
    redrawViews();
}

void AppDelegate::onMenuSelectionDeselect(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    if (!series) return;
    // The regions go before the timers stop and the views redraw, so the redraw finds no
    // selection. Crop and Keep Selection reuse this handler with a null sender, which it ignores.
    series->RemoveRegions();
    stopViewTimer();
    redrawViews();
}

void AppDelegate::onMenuSelectionInvert(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    // The range test comes last in the condition because it reads the series and may show a
    // warning; with no series the command ends silently.
    if (!series || !InFrameRange(series)) return;
    series->InvertSelection();
    redrawViews();
}

void AppDelegate::onMenuSelectionCropToSelection(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    CDicomFrame* frame = series ? series->GetFrame() : nullptr;
    if (!frame) return;
    // The rectangle is copied before the deselect below removes the regions it is read from;
    // swapping the two steps would lose the area to crop to.
    const CRect rc = frame->GetRegion()->GetRegionRect();
    onMenuSelectionDeselect(nullptr);
    series->CropToSelection(rc);
    // Cropping changes the image dimensions, so the tile layout and scales are worked out again
    // instead of just redrawing.
    calculateTileSizesAndScales(true);
}

void AppDelegate::onMenuSelectionEraseSelectedArea(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    CDicomFrame* frame = series ? series->GetFrame() : nullptr;
    if (!frame) return;
    // The region is passed on as it is and this handler does not remove it, so the selection is
    // not dropped here as it is when cropping.
    series->ClearImage(frame->GetRegion());
    calculateTileSizesAndScales(true);
}

void AppDelegate::onMenuSelectionFillSelectedArea(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    CDicomFrame* frame = series ? series->GetFrame() : nullptr;
    if (!frame) return;
    // Same path as erasing, with FillImage in place of ClearImage.
    series->FillImage(frame->GetRegion());
    calculateTileSizesAndScales(true);
}

void AppDelegate::onMenuSelectionFeather(NSObject*)
{
    if (!ActiveSeries(theDoc.get())) return;
    NSFeather panel;
    // The test for more than zero comes before the cast to unsigned, so a negative entry cannot
    // turn into a huge radius. Cancel and 0 both leave the selection as it was.
    if (panel.runModal() != 0 && panel.getPixels() > 0) theDoc->modifySelectionFeather((unsigned int)panel.getPixels());
    redrawViews();
}

// Builds the handlers for changes that need no number from the user. Doc is the name of the
// document method to call, pasted in as theDoc->Doc(). The series is fetched just for the guards:
// it shows that there is something to work on and that its active frame lies in the range.
#define QM_MODIFY(Name, Doc)                                                                                 \
    void AppDelegate::Name(NSObject*)                                                                        \
    {                                                                                                        \
        CDicomSeries* series = ActiveSeries(theDoc.get());                                                   \
        if (!series || !InFrameRange(series)) return;                                                        \
        theDoc->Doc();                                                                                       \
        redrawViews();                                                                                       \
    }
// Each line ties a menu handler to one document method; a further change without a pixel count
// needs one more line here and the handler's declaration in the class.
QM_MODIFY(onMenuSelectionModifySimilar, modifySelectionSimilar)
QM_MODIFY(onMenuSelectionModifyGrow, modifySelectionGrow)
QM_MODIFY(onMenuSelectionModifySmartSimilar, modifySelectionSmartSimilar)
QM_MODIFY(onMenuSelectionModifySmartGrow, modifySelectionSmartGrow)
QM_MODIFY(onMenuSelectionModifyAddInterior, modifySelectionAddInterior)
#undef QM_MODIFY

#define QM_MODIFY_PIXELS(Name, Doc, Anchor)                                                                  \
    void AppDelegate::Name(NSObject*)                                                                        \
    {                                                                                                        \
        CDicomSeries* series = ActiveSeries(theDoc.get());                                                   \
        if (!series || !InFrameRange(series)) return;                                                        \
        NSSelectPixels panel;                                                                                \
        panel.setHelpAnchor(QStringLiteral(Anchor));                                                         \
        if (panel.runModal() != 0 && panel.getPixels() > 0) theDoc->Doc((unsigned int)panel.getPixels());   \
        redrawViews();                                                                                       \
    }
QM_MODIFY_PIXELS(onMenuSelectionModifyExpand, modifySelectionExpand, "selection_modify_expand")
QM_MODIFY_PIXELS(onMenuSelectionModifyContract, modifySelectionContract, "selection_modify_contract")
QM_MODIFY_PIXELS(onMenuSelectionModifyTraceContour, modifySelectionTraceContour, "selection_modify_trace_contour")
QM_MODIFY_PIXELS(onMenuSelectionModifySurround, modifySelectionSurround, "selection_modify_surround")
#undef QM_MODIFY_PIXELS

void AppDelegate::onMenuSelectionPreviousSelection(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    if (!series) return;
    series->RegionUndo();
    // Stepping back can land on a state with or without a selection, so the timers follow what
    // exists after the undo. Testing before RegionUndo would judge the state just left.
    series->RegionExists() ? startViewTimer() : stopViewTimer();
    redrawViews();
}

void AppDelegate::onMenuSelectionNextSelection(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    if (!series) return;
    series->RegionRedo();
    // As with undo, the region test has to follow the step.
    series->RegionExists() ? startViewTimer() : stopViewTimer();
    redrawViews();
}

void AppDelegate::onMenuSelectionKeepSelection(NSObject*)
{
    if (!ActiveSeries(theDoc.get())) return;
    // Keeping comes before deselecting, since the deselect removes the regions that are to be
    // kept.
    theDoc->keepSelection(nullptr);
    onMenuSelectionDeselect(nullptr);
}

void AppDelegate::onMenuSelectionKeptSelectionInfo(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    if (!series) return;
    // Ultrasound series have their own panel for kept selections; the two panel types are separate
    // classes, so each branch builds and runs its own.
    if (series->IsUSModality())
    {
        NSUSROIInfo panel;
        panel.setSeries(series);
        panel.runModal();
    }
    else
    {
        NSKeptSelectionInformation panel;
        panel.setSeries(series);
        panel.runModal();
    }
    redrawViews();
}

void AppDelegate::onMenuSelectionRestoreKeptSelection(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    if (!series || !InFrameRange(series)) return;
    // Control adds, Shift subtracts, both intersect; Option and Command do not count.
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    const bool shift = keys & Qt::ShiftModifier, control = keys & Qt::ControlModifier;
    // Both keys together are tested first, otherwise the Shift test would catch that case and give
    // 2. The results are 3 for both, 2 for Shift alone, 1 for Control alone and 0 for neither.
    const unsigned char mode = control && shift ? 3 : shift ? 2 : control ? 1 : 0;
    series->RestoreKeptSelection(0, mode);
    // The region test follows the restore because the outcome depends on the mode: an
    // intersection, for example, can be empty.
    if (series->RegionExists()) startViewTimer();
    redrawViews();
}

void AppDelegate::onMenuSelectionClearKeptSelection(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    if (!series) return;
    // This acts on the kept selections; the handler neither calls RemoveRegions nor touches the
    // view timers, unlike Deselect.
    series->DeleteAllSelections();
    redrawViews();
}

void AppDelegate::onMenuSelectionCurrentSelectionInfo(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    if (!series) return;
    // The same split by modality as for the kept selections, here with the panels for the current
    // one.
    if (series->IsUSModality())
    {
        NSUSSelectionInfo panel;
        panel.setSeries(series);
        panel.runModal();
    }
    else
    {
        NSCurrentSelectionInformation panel;
        panel.setSeries(series);
        panel.runModal();
    }
}

void AppDelegate::onMenuSelectionExportToTextFile(NSObject*)
{
    CDicomSeries* series = ActiveSeries(theDoc.get());
    if (!series) return;
    NSSavePanel panel = NSSavePanel::savePanel();
    // The proposed name uses the active frame number just as the series reports it, so a value of
    // 4 gives "Frame 4-selection.txt".
    panel.setNameFieldStringValue(QString::asprintf("Frame %d-selection.txt", series->GetActiveFrame()));
    panel.setAllowedFileTypes({QStringLiteral("txt")});
    const NSModalResponse result = panel.runModal();
    panel.close();
    panel.orderOut();
    // The path is read after the panel has closed, from the panel object that is still in scope.
    // Cancel and a URL that is no local file, which yields an empty path, both end the command
    // without a message.
    const QString path = panel.URL().toLocalFile();
    if (result != NSModalResponseOK || path.isEmpty()) return;
    CDicomFrame* frame = series->GetFrame();
    // A missing frame is passed on as a null region, so the writer decides that case; a false
    // result from it brings up the warning.
    if (!WriteSelectionTextFile(path, frame ? frame->GetRegion() : nullptr, series->GetImage()))
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be created"));
}
