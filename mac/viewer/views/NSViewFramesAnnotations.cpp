// The frames view's text and arrow annotation tools and what every annotation kind shares: the
// annotation under a point, selecting it, moving it or an arrow end, erasing by click, and the context
// menus with their commands.
#include "NSViewFrames.h"

#include "CDicomAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CRoi.h"
#include "FrontEndServices.h"
#include "NSActionTarget.h"
#include "NSAddAnnotation.h"
#include "NSAnnotationProperties.h"
#include "NSApplication.h"
#include "NSColorPanel.h"
#include "NSFont.h"
#include "NSMenu.h"
#include "NSStringDrawing.h"
#include "NSTool.h"
#include "NSUserOptions.h"

#include <cmath>
#include <memory>

namespace
{
// Cuts toward zero, so 12.9 gives 12 and -0.7 gives 0: a point less than a pixel left of or above
// the image still lands in its first column or row. The value must fit an int, because converting
// a larger double is undefined.
int Trunc(double v)
{
    return int(std::trunc(v));
}

_POINT Pt(const NSPoint& p)
{
    return _POINT{Trunc(p.x()), Trunc(p.y())};
}

#define ACTION(member) NS_ACTION(NSViewFrames, member)
// The menus below name these members as strings with a colon appended, such as "onMenuTextDelete:"
// for onMenuTextDelete. The compiler cannot check that link, so renaming a member means changing
// both its entry here and the string in the menu.
const NSActionRegistration<NSViewFrames> s_actions{
    ACTION(onMenuTextProperties),
    ACTION(onMenuTextDelete),
    ACTION(onMenuTextAddToFrameRange),
    ACTION(onMenuArrowColor),
    ACTION(onMenuArrowDelete),
    ACTION(onMenuArrowAddToFrameRange),
    ACTION(onMenuMeasurementProperties),
    ACTION(onMenuMeasurementColor),
    ACTION(onMenuMeasurementDelete),
    ACTION(onMenuMeasurementAddToFrameRange),
    ACTION(onMenuUSRegionEnableFirstRegion),
    ACTION(onMenuUSRegionEnablePreviousRegion),
    ACTION(onMenuUSRegionEnableNextRegion),
    ACTION(onMenuUSRegionEnableLastRegion),
    ACTION(onMenuUSRegionSetActiveUSRegion),
};
#undef ACTION

struct MenuItem
{
    const char* title; // null: a separator
    const char* action;
};

// Separators take an index as well: in a list of five with separators second and fourth, the
// commands sit at 0, 2 and 4. The menu is allocated here and belongs to the caller; the
// right-click handler puts it straight into a unique_ptr.
NSMenu* ContextMenu(std::initializer_list<MenuItem> items, NSActionTarget* target)
{
    auto* menu = new NSMenu(QStringLiteral("Contextual Menu"));
    NSInteger index = 0;
    for (const MenuItem& item : items)
    {
        if (!item.title)
            menu->insertItem(NSMenuItem::separatorItem(), index++);
        else
            menu->insertItemWithTitle(QString::fromUtf8(item.title), QString::fromLatin1(item.action), QString(),
                                      index++)
                ->setTarget(target);
    }
    return menu;
}
} // namespace

// ======== creating, finding and selecting ========

CAnnotation* NSViewFrames::createTextAnnotationOnTile_Text(int tile, const char* text)
{
    int w = 0, h = 0;
    if (!toolImageSize(tile, w, h)) return nullptr;
    // The caller owns the new annotation. Its parent rectangle is the whole image in image pixels,
    // starting at (0, 0), and no text position is set here.
    auto* a = new CAnnotation(_MANNOTATION::TEXT);
    a->CreateText(text, nullptr);
    a->SetParentRect(CRect(0, 0, w, h));
    return a;
}

// Takes both ends in image pixels, not view coordinates, and cuts them to whole pixels. The caller
// owns the result; the arrow tool keeps it in pAnnotation while the arrow is being drawn and gives
// up the arrow when null comes back because the image size could not be had.
CAnnotation* NSViewFrames::createArrowAnnotationOnTile_startPoint_endPoint(int tile, NSPoint start, NSPoint end)
{
    int w = 0, h = 0;
    if (!toolImageSize(tile, w, h)) return nullptr;
    auto* a = new CAnnotation(_MANNOTATION::ARROW);
    a->SetParentRect(CRect(0, 0, w, h));
    a->SetPoint(0, Pt(start));
    a->SetPoint(1, Pt(end));
    return a;
}

// Expects a point in the view's coordinates and returns an annotation that still belongs to the
// frame, so callers must not delete it or hold it across changes to the frame. A negative tile is
// caught before the cast, which would turn -1 into 4294967295.
CAnnotation* NSViewFrames::getAnnotationOfTile_Point(int tile, NSPoint point)
{
    CDicomSeries* series = tile < 0 ? nullptr : getDicomSeriesOfTile(uint32_t(tile));
    const int f = series ? getFrameOfTile(uint32_t(tile)) : -1;
    CDicomFrame* frame = f >= 0 ? series->GetFrame((unsigned long)f) : nullptr;
    if (!frame) return nullptr;
    // The point was passed by value, so converting it in place leaves the caller's view
    // coordinates as they were.
    screenToImageOfTile_Point_ChangeAspect(tile, &point, true);
    return CDicomAnnotation::GetAnnotation(frame, CPoint(Trunc(point.x()), Trunc(point.y())));
}

CAnnotation* NSViewFrames::getActiveAnnotationOfTile(int tile)
{
    return getAnnotationOfTile_Point(tile, ptGlobal);
}

// Walks the active tile's annotations in list order and returns the first selected one, so with
// several selected the lowest index wins. The menu commands find their target this way rather than
// by position.
CAnnotation* NSViewFrames::getSelectedAnnotationOfTile(int tile)
{
    CDicomSeries* series = tile < 0 ? nullptr : getDicomSeriesOfTile(uint32_t(tile));
    const int f = series ? getFrameOfTile(uint32_t(tile)) : -1;
    CDicomFrame* frame = f >= 0 ? series->GetFrame((unsigned long)f) : nullptr;
    if (!frame) return nullptr;
    for (unsigned long i = 0; i < frame->GetAnnotationCount(); ++i)
        if (CAnnotation* a = frame->GetAnnotation(i); a && a->IsSelected()) return a;
    return nullptr;
}

// Measures with the tile's own screen text size and the annotation font, so the result depends on
// the tile as well as on the text. A missing tile gives a size of 0 by 0.
NSSize NSViewFrames::getAnnotationTextSizeOfTile_andValue(int tile, const CStringA& value)
{
    const CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    if (!pTile) return NSSize(0, 0);
    NSStringAttributes attributes;
    attributes.font = NSFont::fontWithName_size(GetAnnotationFontName(), screenTextSizeOfTile(pTile, false));
    attributes.foregroundColor = colorAnnotation;
    attributes.centred = true;
    return NSStringDrawing::sizeWithAttributes(QString::fromUtf8(value.GetString()), attributes);
}

void NSViewFrames::selectAnnotationOfTile_Point(int tile, NSPoint point)
{
    CDicomSeries* series = tile < 0 ? nullptr : getDicomSeriesOfTile(uint32_t(tile));
    CDicomFrame* frame = activeFrameOfTile(tile);
    CAnnotation* a = frame ? getAnnotationOfTile_Point(tile, point) : nullptr;
    // A miss leaves the present selection alone; clearing it on an empty spot is done by the move
    // tool. Past this line series cannot be null, because the lookup that found the annotation
    // needed the same series.
    if (!a) return;
    series->SelectAnnotation(frame, a);
    setNeedsDisplay(true);
}

// ======== text and arrow tools ========

bool NSViewFrames::onAnnotationTextAction_inPoint(int action, NSPoint point)
{
    const int tile = toolTile(point);
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(tile));
    // The text tool works on the press alone (action 0). The series and image checks come before
    // the panel opens, so a click beside the picture does not bring up a dialog.
    if (action != 0 || !series || !cursorInsideImage_Point(uint32_t(tile), point)) return false;
    CAnnotation annotation(_MANNOTATION::TEXT);
    const _MFONT font = GetAnnotationFont();
    // An empty face name means no font has been chosen, and the annotation then keeps the font it
    // was constructed with. Weights above 400 count as bold: 400 stays regular, 700 becomes bold.
    if (font.lfFaceName[0])
    {
        annotation.SetFontName(font.lfFaceName);
        annotation.SetBold(font.nWeight >= 401);
        annotation.SetItalics(font.bItalics);
        annotation.SetUnderline(font.bUnderline);
    }
    annotation.SetType(_MANNOTATION::TEXT);
    NSAddAnnotation panel;
    panel.setDicomSeries(series);
    panel.setAnnotation(&annotation);
    if (panel.runModal() == 0) return false;
    // This assignment replaces the whole annotation, so the position has to be written after it;
    // offsets set before the panel ran would depend on what the panel hands back.
    annotation = panel.getAnnotation();
    NSPoint at = point;
    screenToImageOfTile_Point_ChangeAspect(tile, &at, true);
    annotation.SetOffsetX(Trunc(at.x()));
    annotation.SetOffsetY(Trunc(at.y()));
    series->InsertTextAnnotation(annotation, panel.getApplyToAllFrames());
    setNeedsDisplay(true);
    return false;
}

// Draws an arrow with two presses. At nStep 0 a press inside the image creates an arrow of zero
// length and moves to nStep 1; action 1 then drags its second end along; the next press fixes that
// end, inserts the arrow and returns to nStep 0. bArrow is true between the two presses.
bool NSViewFrames::onAnnotationArrowAction_inPoint(int action, NSPoint point)
{
    const int tile = toolTile(point);
    // Moves the second end alone. The end is converted without the tile's transform and then
    // handed to the inside-image adjustment together with ptFirst, the fixed start. Needs a
    // non-null pAnnotation, which both callers have checked by then.
    const auto followPointer = [&]
    {
        NSPoint end = point;
        screenToImageNoTransformOfTile_Point_ChangeAspect(tile, &end, true);
        setPointInsideImageOfTile_centerPoint_Point(tile, ptFirst, &end);
        pAnnotation->SetPoint(1, Pt(end));
    };
    if (nStep == 0)
    {
        if (action != 0 || NSTool::getTool() != 22) return bArrow;
        bArrow = cursorInsideImage_Point(uint32_t(tile), point) != 0;
        if (!bArrow) return false;
        NSPoint p = point;
        screenToImageOfTile_Point_ChangeAspect(tile, &p, true);
        ptFirst = p;
        // The view owns pAnnotation, so an arrow left over from an earlier attempt is freed before
        // the pointer is overwritten. Deleting null does nothing.
        delete pAnnotation;
        pAnnotation = createArrowAnnotationOnTile_startPoint_endPoint(tile, p, p);
        if (!pAnnotation)
        {
            bArrow = false;
            return true;
        }
        installTrackingArea();
        nStep = 1;
        return bArrow;
    }
    if (!pAnnotation) return true;
    // pAnnotation is a member that outlives this call, so its kind is checked before its second
    // point is treated as an arrow end.
    if (action == 1 && pAnnotation->GetType() == _MANNOTATION::ARROW)
    {
        followPointer();
        setNeedsDisplay(true);
        return bArrow;
    }
    if (action == 0 && NSTool::getTool() == 22)
    {
        removeTrackingArea();
        // The end is brought to the press position once more, because the last move event may have
        // come from a different point. The state is reset even when the tile has no series, in
        // which case the arrow is dropped.
        followPointer();
        if (CDicomSeries* series = getDicomSeriesOfTile(uint32_t(tile))) series->InsertArrowAnnotation(*pAnnotation);
        delete pAnnotation;
        pAnnotation = nullptr;
        bArrow = false;
        nStep = 0;
        setNeedsDisplay(true);
        return true;
    }
    return bArrow;
}

// ======== moving and erasing ========

bool NSViewFrames::onMoveAnnotationAction_inPoint(int action, NSPoint point)
{
    const int tile = toolTile(point);
    if (action == 0)
    {
        const uint32_t t = uint32_t(tile);
        if (cursorInsideText_Point(t, point) || cursorInsideArrow_Point(t, point) ||
            cursorInsideDistance_Point(t, point) || cursorInsideAngle_Point(t, point))
        {
            // ptStart is kept in image pixels, as the offsets are, so the drag follows the pointer
            // at whatever scale the tile is shown.
            ptStart = point;
            screenToImageOfTile_Point_ChangeAspect(tile, &ptStart, true);
            pMovedAnnotation = getAnnotationOfTile_Point(tile, point);
            // The cursor tests and the lookup are separate calls, so the drag begins only if the
            // lookup really returned an annotation.
            bMoveAnnotation = pMovedAnnotation != nullptr;
        }
        else
        {
            // A press away from text, arrows, distances and angles clears the frame's selection,
            // by selecting null.
            bMoveAnnotation = false;
            CDicomSeries* series = getDicomSeriesOfTile(t);
            const int f = series ? getFrameOfTile(t) : -1;
            if (CDicomFrame* frame = f >= 0 ? series->GetFrame((unsigned long)f) : nullptr)
                series->SelectAnnotation(frame, nullptr);
            setNeedsDisplay(true);
        }
        return bMoveAnnotation;
    }
    if (action == 1)
    {
        if (bMoveAnnotation && pMovedAnnotation && getTile(uint32_t(tile)))
        {
            NSPoint p = point;
            screenToImageOfTile_Point_ChangeAspect(tile, &p, true);
            // The core refuses a step that would take the annotation out of its image.
            pMovedAnnotation->OffsetAnnotation(Trunc(p.x() - ptStart.x()), Trunc(p.y() - ptStart.y()));
            // The next offset is measured from here. With ptStart left at the press point, each
            // event would add the whole distance again: pointer positions 5 and 8 pixels from the
            // start would move the annotation by 13.
            ptStart = p;
            setNeedsDisplay(true);
        }
        return bMoveAnnotation;
    }
    // Any other action ends the drag. The pointer is borrowed from the frame, so it is dropped
    // here rather than kept until the annotation may have been deleted.
    pMovedAnnotation = nullptr;
    bMoveAnnotation = false;
    setNeedsDisplay(true);
    return false;
}

bool NSViewFrames::onMoveArrowPointAction_inPoint(int action, NSPoint point)
{
    const int tool = NSTool::getTool();
    // The tool is checked at the press alone. Later actions pass through, so a drag already begun
    // can still finish if the tool changes meanwhile.
    if (action == 0 && tool != 23 && tool != 22) return false;
    return moveAnnotationPoint(action, point, 2);
}

// One press removes at most one thing. Text, arrows, distances and angles are tried first, then
// Cobb angles, then polylines, and last a region of interest, so where they overlap the earlier
// kind goes. bEraser stays set from the press until action 2.
bool NSViewFrames::onAnnotationEraseAction_inPoint(int action, NSPoint point)
{
    if (action == 2) bEraser = false;
    if (action != 0) return false;
    bEraser = true;
    const int tile = toolTile(point);
    const uint32_t t = uint32_t(tile);
    CDicomSeries* series = getDicomSeriesOfTile(t);
    if (!series) return false;
    if (cursorInsideText_Point(t, point) || cursorInsideArrow_Point(t, point) || cursorInsideDistance_Point(t, point) ||
        cursorInsideAngle_Point(t, point))
    {
        if (CAnnotation* a = getAnnotationOfTile_Point(tile, point)) series->DeleteAnnotation(a->GetID());
    }
    else if (cursorInCobbAnglePoint_Point(t, point) || cursorInCobbAngleText_Point(t, point))
    {
        // The lookup gives an index, and a negative one means nothing was found. It is used at
        // once, since deleting an entry may shift the indexes after it.
        const long i = getCobbAngleOfTile_Point(tile, point);
        if (CDicomFrame* frame = i >= 0 ? activeFrameOfTile(tile) : nullptr) frame->DeleteCobbAngle(i);
    }
    else if (cursorInPolylinePoint_Point(t, point) || cursorInsidePolylineText_Point(t, point))
    {
        const long i = getPolylineOfTile_Point(tile, point);
        if (CDicomFrame* frame = i >= 0 ? activeFrameOfTile(tile) : nullptr) frame->DeletePolyline(i);
    }
    else
    {
        // A handle of a region of interest: only the tile's own frame is looked at.
        if (cursorInsideROICorner_Point(t, point) >= 2 && pActiveRoi)
            series->DeleteRoi((unsigned long)getFrameOfTile(t), *pActiveRoi);
        // Cleared whether or not a region was deleted, so that nothing later follows a pointer to
        // a removed region.
        pActiveRoi = nullptr;
    }
    setNeedsDisplay(true);
    return false;
}

// ======== context menu ========

void NSViewFrames::onRClickAnnotationOnPoint_Event(NSPoint point, NSEvent& event)
{
    const int tile = getTileOfPoint(point);
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(tile));
    if (!series || !series->GetImage()) return;
    // The commands receive no position of their own: menuAnnotation reads ptMenu for the series
    // and the selection for the annotation. Both must therefore be set before the menu opens.
    ptMenu = point;
    selectAnnotationOfTile_Point(tile, point);
    const int tool = NSTool::getTool();
    const uint32_t t = uint32_t(tile);
    CAnnotation* a = getAnnotationOfTile_Point(tile, point);
    const int kind = a ? int(a->GetType()) : 0;
    std::unique_ptr<NSMenu> menu;
    // The return value says whether something was hit, not whether a menu was built. A hit whose
    // annotation is of another kind returns true with no menu, which stops the search from going
    // on to the next kind.
    const auto textOrArrow = [&]() -> bool
    {
        if (cursorInsideText_Point(t, point))
        {
            if (kind == 1)
                menu.reset(ContextMenu({{"Modify font and color...", "onMenuTextProperties:"},
                                        {nullptr, nullptr},
                                        {"Delete", "onMenuTextDelete:"},
                                        {nullptr, nullptr},
                                        {"Add to frame range", "onMenuTextAddToFrameRange:"}},
                                       this));
            return true;
        }
        if (cursorInsideArrow_Point(t, point))
        {
            if (kind == 2)
                menu.reset(ContextMenu({{"Color...", "onMenuArrowColor:"},
                                        {nullptr, nullptr},
                                        {"Delete", "onMenuArrowDelete:"},
                                        {nullptr, nullptr},
                                        {"Add to frame range", "onMenuArrowAddToFrameRange:"}},
                                       this));
            return true;
        }
        return false;
    };
    const auto measurement = [&]() -> bool
    {
        if (!cursorInsideDistance_Point(t, point) && !cursorInsideAngle_Point(t, point)) return false;
        if (kind == 3 || kind == 4)
            menu.reset(ContextMenu({{"Modify font and color...", "onMenuMeasurementProperties:"},
                                    {nullptr, nullptr},
                                    {"Delete", "onMenuMeasurementDelete:"},
                                    {nullptr, nullptr},
                                    {"Add to frame range", "onMenuMeasurementAddToFrameRange:"}},
                                   this));
        return true;
    };
    // The tool decides which kind is looked for first where two overlap: tools 21 to 24 prefer
    // text and arrows, 13 to 15 prefer measurements. Any other tool gets no menu, though the
    // annotation has been selected by then.
    if (tool >= 21 && tool <= 24)
    {
        if (!textOrArrow()) measurement();
    }
    else if (tool >= 13 && tool <= 15)
    {
        if (!measurement())
        {
            // With tool 13 on an ultrasound series, a click that misses the measurements opens the
            // region menu, and text and arrows are not tried.
            if (tool == 13 && series->IsUSModality())
                menu.reset(ContextMenu({{"Enable First Region", "onMenuUSRegionEnableFirstRegion:"},
                                        {"Enable Previous Region", "onMenuUSRegionEnablePreviousRegion:"},
                                        {"Enable Next Region", "onMenuUSRegionEnableNextRegion:"},
                                        {"Enable Last Region", "onMenuUSRegionEnableLastRegion:"},
                                        {nullptr, nullptr},
                                        {"Set Active US Region...", "onMenuUSRegionSetActiveUSRegion:"}},
                                       this));
            else
                textOrArrow();
        }
    }
    if (menu) NSMenu::popUpContextMenu_withEvent_forView(menu.get(), event, this);
}

// ======== context menu commands ========

CAnnotation* NSViewFrames::menuAnnotation(std::initializer_list<int> kinds, CDicomSeries** seriesOut,
                                          CDicomFrame** frameOut)
{
    // The series comes from the tile under ptMenu but the annotation from the active tile, so the
    // commands rely on the right-clicked tile being the active one. Null is returned when nothing
    // is selected or when the selected kind is not in the list; the outputs are then left
    // untouched.
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(getTileOfPoint(ptMenu)));
    CAnnotation* a = series ? getSelectedAnnotationOfTile(getActiveTile()) : nullptr;
    if (!a) return nullptr;
    bool wanted = false;
    for (int k : kinds) wanted = wanted || int(a->GetType()) == k;
    if (!wanted) return nullptr;
    if (seriesOut) *seriesOut = series;
    if (frameOut) *frameOut = series->GetFrame();
    return a;
}

void NSViewFrames::runPropertiesOf(std::initializer_list<int> kinds)
{
    CDicomSeries* series = nullptr;
    CDicomFrame* frame = nullptr;
    CAnnotation* a = menuAnnotation(kinds, &series, &frame);
    if (!a || !frame) return;
    NSAnnotationProperties panel;
    panel.setDicomSeries(series);
    panel.setAnnotation(a);
    if (panel.runModal() == 0) return;
    // The edit is made on a copy, and the frame takes it over through ModifyAnnotation. Cancelling
    // returns earlier, so the frame's annotation keeps its old values.
    CAnnotation changed = panel.getAnnotation();
    frame->ModifyAnnotation(&changed);
    setNeedsDisplay(true);
}

void NSViewFrames::deleteFromCurrentFrame(std::initializer_list<int> kinds)
{
    CDicomFrame* frame = nullptr;
    CAnnotation* a = menuAnnotation(kinds, nullptr, &frame);
    if (!a || !frame) return;
    frame->DeleteAnnotation(a->GetID());
    setNeedsDisplay(true);
}

// Goes through the whole series, not a chosen range: with 10 frames, the 9 others each get the
// annotation. The current frame is skipped by comparing pointers, as it already holds the
// original.
void NSViewFrames::addToEveryOtherFrame(std::initializer_list<int> kinds)
{
    CDicomSeries* series = nullptr;
    CDicomFrame* current = nullptr;
    CAnnotation* a = menuAnnotation(kinds, &series, &current);
    if (!a || !current) return;
    // A copy of the annotation, not the borrowed one: inserting into the frames may move the list.
    CAnnotation copy(*a);
    for (unsigned long i = 0; i < series->GetFrameCount(); ++i)
        if (CDicomFrame* frame = series->GetFrame(i); frame && frame != current) frame->InsertAnnotation(&copy);
    setNeedsDisplay(true);
}

void NSViewFrames::onMenuTextProperties(NSObject*)
{
    runPropertiesOf({1});
}

void NSViewFrames::onMenuMeasurementProperties(NSObject*)
{
    runPropertiesOf({3, 4});
}

void NSViewFrames::onMenuTextDelete(NSObject*)
{
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(getActiveTile()));
    // Serves as a guard: the command goes ahead only if the first selected annotation is a text.
    // What is then deleted is each selected annotation of the frame, and of all frames when
    // annotations apply to the range.
    CAnnotation* a = menuAnnotation({1}, nullptr, nullptr);
    if (!series || !a) return;
    const auto deleteSelected = [](CDicomFrame* frame)
    {
        if (!frame) return;
        // The annotations selected when the command starts; one selected by a deletion stays.
        std::vector<unsigned> ids;
        for (unsigned long i = 0; i < frame->GetAnnotationCount(); ++i)
            if (const CAnnotation* x = frame->GetAnnotation(i); x && x->IsSelected()) ids.push_back(x->GetID());
        // Deleting by ID in a second loop keeps the first one from walking a list that shrinks
        // under its index.
        for (unsigned id : ids) frame->DeleteAnnotation(id);
    };
    if (GetApplyAnnotationsToRange())
        for (unsigned long i = 0; i < series->GetFrameCount(); ++i) deleteSelected(series->GetFrame(i));
    else
        deleteSelected(series->GetFrame());
    setNeedsDisplay(true);
}

void NSViewFrames::onMenuArrowDelete(NSObject*)
{
    deleteFromCurrentFrame({2});
}

void NSViewFrames::onMenuMeasurementDelete(NSObject*)
{
    deleteFromCurrentFrame({3, 4});
}

void NSViewFrames::onMenuTextAddToFrameRange(NSObject*)
{
    addToEveryOtherFrame({1});
}

void NSViewFrames::onMenuArrowAddToFrameRange(NSObject*)
{
    addToEveryOtherFrame({2});
}

void NSViewFrames::onMenuMeasurementAddToFrameRange(NSObject*)
{
    addToEveryOtherFrame({3, 4});
}

void NSViewFrames::showColorPanelFor(std::initializer_list<int> kinds, bool measurement)
{
    CDicomFrame* frame = nullptr;
    CAnnotation* a = menuAnnotation(kinds, nullptr, &frame);
    if (!a || !frame) return;
    NSColorPanel& panel = NSColorPanel::sharedColorPanel();
    // The packed colour holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. So
    // 0xFF8000 becomes red 1.0, green about 0.5 and blue 0, always with full opacity.
    const uint32_t packed = a->GetColor().ToUInt();
    panel.setColor(NSColor::colorWithCalibratedRed_green_blue_alpha(((packed >> 16) & 255) / 255.0,
                                                                    ((packed >> 8) & 255) / 255.0,
                                                                    (packed & 255) / 255.0, 1.0));
    // The panel is shared, so setting the action replaces the one left by an earlier command.
    // Colours arrive after this method has returned; the action therefore holds the view, which
    // must still exist then, and not the annotation, which is looked up again.
    if (measurement)
        panel.setAction([this](const NSColor& colour) { changeMeasurementColor(colour); });
    else
        panel.setAction([this](const NSColor& colour) { changeAnnotationColor(colour); });
    panel.makeKeyAndOrderFront();
}

void NSViewFrames::onMenuArrowColor(NSObject*)
{
    showColorPanelFor({2}, false);
}

void NSViewFrames::onMenuMeasurementColor(NSObject*)
{
    showColorPanelFor({3, 4}, true);
}

void NSViewFrames::changeMeasurementColor(const NSColor& color)
{
    CDicomSeries* series = nullptr;
    CDicomFrame* frame = nullptr;
    CAnnotation* a = menuAnnotation({3, 4}, &series, &frame);
    if (!a || !frame) return;
    // The ID is noted before the colour change and the annotation is found again by it afterwards,
    // so the selection does not depend on the old pointer still being good.
    const int id = int(a->GetID());
    // Rounds to the nearest step: 0.5 gives 128 and 1.0 gives 255. Components must lie between 0
    // and 1, or the narrowing to a byte would wrap.
    const auto byte = [](double v) { return uint8_t(int(v * 255 + 0.5)); };
    _MRGBQUAD quad;
    quad.rgbRed = byte(color.redComponent());
    quad.rgbGreen = byte(color.greenComponent());
    quad.rgbBlue = byte(color.blueComponent());
    quad.rgbReserved = 0;
    frame->ChangeAnnotationColor(quad);
    series->SelectAnnotation(frame, series->GetAnnotationByID(id));
    setNeedsDisplay(true);
}

void NSViewFrames::onMenuUSRegionEnableFirstRegion(NSObject*)
{
    // The view does not change regions itself. This command and the four after it pass a message
    // on to the delegate, under names that differ from the view's own, so the two sets must not be
    // mixed up.
    sendToDelegate("onMenuRegionFirstRegion:");
}

void NSViewFrames::onMenuUSRegionEnablePreviousRegion(NSObject*)
{
    sendToDelegate("onMenuRegionPreviousRegion:");
}

void NSViewFrames::onMenuUSRegionEnableNextRegion(NSObject*)
{
    sendToDelegate("onMenuRegionNextRegion:");
}

void NSViewFrames::onMenuUSRegionEnableLastRegion(NSObject*)
{
    sendToDelegate("onMenuRegionLastRegion:");
}

void NSViewFrames::onMenuUSRegionSetActiveUSRegion(NSObject*)
{
    sendToDelegate("onMenuRegionViewUSRegionDetails:");
}
