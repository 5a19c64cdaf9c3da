/*
 * Decides from an item's numeric tag and a snapshot of the viewer's state whether a menu or
 * toolbar item is enabled, and which check mark, tool tip, picture, palette or selected tool goes
 * with it. Small rule functions each own some tags and return an empty optional for the others,
 * and the four public functions ask them in turn and take the first answer. An empty optional thus
 * means "ask the next rule", while false means "disabled". Order matters wherever a single tag
 * lies inside a wider range. The disc viewer's functions reuse the shared rules, but put their own
 * in front where its tags differ. Nothing is stored between calls.
 */
#include "ItemValidation.h"

#include "NSMenu.h"
#include "NSUserOptions.h"

namespace
{
// Both ends belong to the range, so In(tag, 1010, 1017) covers eight tags.
bool In(NSInteger tag, NSInteger first, NSInteger last)
{
    return tag >= first && tag <= last;
}

// Compares with each listed value and joins the results with "or". Values between the listed ones
// do not match, unlike with In. It also serves for tool numbers.
template <typename... Tags> bool OneOf(NSInteger tag, Tags... tags)
{
    return ((tag == tags) || ...);
}

long Check(bool on)
{
    return on ? NSControlStateValueOn : NSControlStateValueOff;
}

// The check state is left empty, which is not the same as Off: it says that this item has no check
// mark to manage.
MenuItemValidation Enabled(bool enabled)
{
    return {enabled, std::nullopt, {}};
}

// Always gives a definite On or Off, so a mark set earlier is cleared once its option is off.
MenuItemValidation EnabledWithCheck(bool enabled, bool on)
{
    return {enabled, Check(on), {}};
}

// These are the tools of tags 9071 to 9077 in the table below. A selection tool added outside 4 to
// 10 would be missed by the layer and toolbar rules that ask here.
bool SelectionTool(int tool)
{
    return tool >= 4 && tool <= 10;
}

// The tools of the Tools menu and the toolbar's tool items: tag, tool, toolbar identifier.
struct ToolItem
{
    NSInteger tag;
    int tool;
    // Null for the selection tools, which have no toolbar item of their own and appear there
    // together as "Selection". Code that turns this into a string must test it first.
    const char* identifier;
};
// Each tag and each tool number occurs once, so a search by either finds at most one row. Tool 19,
// the state in which a movie plays, has no row, so no tool item is checked then.
constexpr ToolItem kToolItems[] = {
    {9010, 1, "Pan Hand"},         {9020, 3, "Level-Window"},      {9030, 2, "Frame Browser"},
    {9040, 25, "Zoom In-Out"},     {9050, 26, "Zoom Window"},      {9060, 27, "Dynamic Zoom"},
    {9071, 4, nullptr},            {9072, 5, nullptr},             {9073, 6, nullptr},
    {9074, 7, nullptr},            {9075, 8, nullptr},             {9076, 9, nullptr},
    {9077, 10, nullptr},           {9080, 31, "ROI Tool"},         {9090, 32, "Rectangular ROI Tool"},
    {9100, 11, "Color Probe"},     {9110, 20, "Crop Tool"},        {9120, 13, "Distance Tool"},
    {9131, 14, "Angle 1 Tool"},    {9132, 15, "Angle 2 Tool"},     {9133, 16, "Cobb Angle Tool"},
    {9140, 33, "Polyline Tool"},   {9150, 21, "Text Tool"},        {9160, 22, "Arrow Tool"},
    {9170, 24, "Eraser Tool"},     {9180, 23, "Move Annotation"},
};

// The pointer leads into the constant table, so it stays valid and must not be freed. Null means
// that the tag is not a tool's.
const ToolItem* ToolItemOfTag(NSInteger tag)
{
    for (const ToolItem& item : kToolItems)
        if (item.tag == tag) return &item;
    return nullptr;
}

// The File rules the menu and the toolbar share; none for a tag they leave to others.
std::optional<bool> SharedFileRule(NSInteger tag, const ItemValidationState& s)
{
    // Opening commands need no series, only that no other load is running.
    if (In(tag, 1010, 1017)) return !s.loading;
    if (OneOf(tag, 1018, 1019)) return s.discDICOMDIR && !s.loading;
    // Close stops a load; the other commands wait for it.
    if (tag == 1020) return s.hasSeries || s.loading;
    if (tag == 1040) return s.hasSeries && !s.loading;
    // Asks for the series count and not for an active series, so it can hold while none is active.
    if (tag == 1030) return s.seriesCount > 0 && !s.loading;
    if (OneOf(tag, 1050, 1051)) return s.hasSeries;
    if (tag == 1052) return s.hasSeries && s.files > 1;
    if (In(tag, 1053, 1055)) return s.hasSeries && s.seriesCount > 1;
    // Tag 1056 needs frames spread over several files, and 1057 needs them all in one. A series of
    // 40 single-frame files enables the first, and one file with 40 frames enables the second. No
    // series can enable both.
    if (tag == 1056) return s.hasSeries && s.frames > 1 && s.files > 1;
    if (tag == 1057) return s.hasSeries && s.frames >= 2 && s.files == 1;
    return std::nullopt;
}

std::optional<bool> SharedExportRule(NSInteger tag, const ItemValidationState& s)
{
    // Tags 1082 and 1102 lie inside the ranges two lines below, as do 1087 and 1107. Their
    // stricter rules have to be asked first, or the ranges would enable them for any open series.
    if (OneOf(tag, 1082, 1102)) return s.hasSeries && s.frames > 1;
    if (OneOf(tag, 1087, 1107)) return s.dicomSeries && s.firstFile16Bit;
    if (In(tag, 1080, 1089) || In(tag, 1100, 1109) || In(tag, 1120, 1129)) return s.seriesCount > 0;
    return std::nullopt;
}

bool SeveralSeriesAndDicom(const ItemValidationState& s)
{
    return s.seriesCount >= 2 && s.dicomSeries;
}

// Image rules the menu and the toolbar share.
std::optional<bool> SharedFrameRule(NSInteger tag, const ItemValidationState& s)
{
    if (OneOf(tag, 5010, 5011)) return s.activeFrame > 0;
    // The cast makes the count signed before 1 is taken off. With 5 frames the last index is 4, so
    // frame 3 still has a next one and frame 4 does not.
    if (OneOf(tag, 5012, 5013)) return s.frames >= 1 && s.activeFrame < long(s.frames) - 1;
    if (In(tag, 5020, 5025)) return s.hasSeries;
    return std::nullopt;
}

// Filter and movie rules the menu and the toolbar share.
std::optional<bool> SharedMovieRule(NSInteger tag, const ItemValidationState& s)
{
    if (In(tag, 6010, 6100)) return s.hasSeries;
    // Has to precede the range 7010 to 7070, which contains it. It also asks for a frame before
    // the active one, so it is off at frame 0.
    if (tag == 7060) return s.hasSeries && s.frames >= 2 && s.activeFrame > 0;
    // Depends on the tool alone: the item is live exactly while tool 19 is on.
    if (tag == 7080) return s.tool == 19;
    if (In(tag, 7010, 7070)) return s.hasSeries && s.frames > 1;
    return std::nullopt;
}

std::optional<MenuItemValidation> FileMenu(NSInteger tag, const ItemValidationState& s)
{
    if (std::optional<bool> rule = SharedFileRule(tag, s)) return Enabled(*rule);
    if (OneOf(tag, 1060, 1061)) return Enabled(s.seriesCount > 0);
    // Wants the matching study flag on top of a DICOM series, and 1063 does the same for the
    // patient. The toolbar's items with these tags need only an open series.
    if (tag == 1062) return Enabled(s.dicomSeries && s.sameStudyOpen);
    if (tag == 1063) return Enabled(s.dicomSeries && s.samePatientOpen);
    if (tag == 1064) return Enabled(s.seriesCount > 1);
    if (std::optional<bool> rule = SharedExportRule(tag, s)) return Enabled(*rule);
    if (OneOf(tag, 1170, 1180)) return Enabled(s.seriesCount > 0);
    if (In(tag, 1200, 1230) || tag == 1240) return Enabled(s.hasSeries && s.frames >= 1);
    return std::nullopt;
}

std::optional<MenuItemValidation> EditMenu(NSInteger tag, const ItemValidationState& s)
{
    switch (tag)
    {
    case 2010: return Enabled(s.canUndo);
    case 2020: return Enabled(s.canRedo);
    case 2030: return Enabled(s.hasSeries && s.frames > 1);
    // These four are switches for later edits, so they can be set before a series is open and are
    // never disabled.
    case 2041: return EnabledWithCheck(true, s.applyProcessingToRange);
    case 2042: return EnabledWithCheck(true, s.applySelectionToRange);
    case 2043: return EnabledWithCheck(true, s.applyAnnotationsToRange);
    case 2044: return EnabledWithCheck(true, s.applyZoomToRange);
    case 2050: case 2060: case 2080: case 2090: return Enabled(s.hasImage);
    case 2070: return Enabled(s.hasActiveFile);
    case 2091: return Enabled(s.dicomSeries && s.framesHaveAnnotationsRoisOrPolylines);
    case 2100: case 2120: case 2130: case 2140: case 2150: return Enabled(s.dicomSeries);
    // Commands on a whole series are offered only when it has more than one file. With a single
    // file the command for the current file already covers it.
    case 2110: case 2151: return Enabled(s.hasSeries && s.files > 1);
    case 2111: case 2112: case 2131: case 2132: case 2133: case 2152: case 2153:
        return Enabled(SeveralSeriesAndDicom(s));
    case 2160: return Enabled(s.dicomSeries && s.activeFileLacksPreamble);
    case 2170: return Enabled(s.pasteboardHasItems);
    case 2180: case 2181: case 2182: case 2183: return Enabled(s.dicomSeries);
    case 2190:
    {
        // Kept in a variable because the disabled item may also explain itself. Ten single-frame
        // files give 10 frames but no multi-frame file, so the item is off and the tool tip says
        // why. With one frame in all it is off without a text.
        MenuItemValidation v = Enabled(s.dicomSeries && s.activeFileMultiFrame);
        // A series of single-frame files has frames, but none of its files has frames to remove.
        if (!v.enabled && s.dicomSeries && s.frames > 1)
            v.toolTip = LoadLocaleText(QStringLiteral(
                "Remove Frames works on the frames of one multi-frame file, and the shown file has one "
                "frame. "
                "To leave files out of this series, hide them with Image > Show/Hide Frames."));
        return v;
    }
    default: return std::nullopt;
    }
}

// A layer switch that the current tool holds on: checked and disabled while that tool is chosen.
MenuItemValidation HeldLayer(bool toolHoldsIt, bool option)
{
    // With the tool holding the layer the item reads checked and disabled even if the option is
    // off. The option itself is not changed, so its own value shows again once another tool is
    // chosen.
    return toolHoldsIt ? EnabledWithCheck(false, true) : EnabledWithCheck(true, option);
}

std::optional<MenuItemValidation> ViewMenu(NSInteger tag, const ItemValidationState& s)
{
    const int tool = s.tool;
    switch (tag)
    {
    case 3080: return EnabledWithCheck(true, s.synchronizedSeriesFrames);
    // The item can be switched without a DICOM series, but the check mark waits for one.
    case 3090: return EnabledWithCheck(true, s.synchronizedSeriesLevelWindow && s.dicomSeries);
    case 3100: return Enabled(s.hasSeries && s.seriesCount > 0);
    case 3120:
        return EnabledWithCheck(s.dicomSeries && s.seriesOrMPRViewVisible, s.showAllLocalizerLines && s.dicomSeries);
    case 3130: return EnabledWithCheck(s.dicomSeries, s.drawCrossReferenceLines);
    // One item stands for two rulers and is checked only when both are shown, so a single visible
    // ruler reads as off.
    case 3160: return EnabledWithCheck(true, s.showVerticalRuler && s.showHorizontalRuler);
    case 3170:
    {
        const bool enabled = s.hasSeries && s.frames >= 1;
        // The check mark is tied to the enabled state: a grid option left on does not show as
        // checked while there is no frame to draw it on.
        return EnabledWithCheck(enabled, enabled && s.showGrid);
    }
    case 3180: case 3190: case 3200: return Enabled(s.hasSeries);
    case 4010: return EnabledWithCheck(true, s.viewAnnotations);
    case 4020: return HeldLayer(tool >= 21 && tool <= 24, s.viewTextsAndArrows);
    // Tools 23 and 24, which move and erase, work on texts as well as on measurements, so they
    // hold this layer and the one above at the same time.
    case 4030: return HeldLayer(OneOf(tool, 13, 14, 15, 16, 23, 24), s.viewMeasurements);
    case 4040: return HeldLayer(SelectionTool(tool), s.viewSelections);
    case 4050: return EnabledWithCheck(true, s.viewKeptSelections);
    case 4060: return EnabledWithCheck(true, s.viewRegionsOfInterest);
    case 4070: return EnabledWithCheck(true, s.viewOverlays);
    case 4080: return Enabled(s.dicomSeries && s.framesHaveAnnotationsOrRois);
    default: break;
    }
    if (In(tag, 3140, 3153)) return Enabled(s.dicomSeries && s.usModality);
    return std::nullopt;
}

// A unit item: enabled when the series allows the unit, checked only then and while it is the unit.
MenuItemValidation UnitItem(bool allowed, bool chosen)
{
    // Without pixel spacing, for example, the millimeter item is disabled and also unchecked, even
    // if that unit is still the stored one.
    return EnabledWithCheck(allowed, allowed && chosen);
}

std::optional<MenuItemValidation> ImageMenu(NSInteger tag, const ItemValidationState& s)
{
    if (std::optional<bool> rule = SharedFrameRule(tag, s)) return Enabled(*rule);
    if (In(tag, 5030, 5032)) return Enabled(s.dicomSeries && s.hasImage);
    // A wide range: a tag placed anywhere from 5040 to 5199 is enabled by an open series unless a
    // rule above this line claims it.
    if (In(tag, 5040, 5199)) return Enabled(s.hasSeries);
    if (OneOf(tag, 5200, 5210)) return Enabled(s.hasSeries && s.frames > 1);
    if (tag == 5220) return Enabled(s.actualFrames > 1);
    if (tag == 5230) return Enabled(s.dicomSeries);
    // The unit numbers 0 to 3 follow the order of these four tags. Both length units need a pixel
    // spacing, and the last one needs ultrasound regions.
    if (tag == 5241) return UnitItem(s.dicomSeries, s.unit == 0);
    if (tag == 5242) return UnitItem(s.dicomSeries && s.hasPixelSpacing, s.unit == 1);
    if (tag == 5243) return UnitItem(s.dicomSeries && s.hasPixelSpacing, s.unit == 2);
    if (tag == 5244) return UnitItem(s.dicomSeries && s.hasUSRegions, s.unit == 3);
    if (In(tag, 5250, 5262)) return Enabled(s.dicomSeries && s.monoImage);
    if (tag == 5270) return Enabled(s.dicomSeries && s.paletteImageWithPalette);
    if (In(tag, 5280, 5300)) return Enabled(s.hasSeries);
    if (tag == 5310) return Enabled(s.dicomSeries && s.activeFrameFile16Bit);
    return std::nullopt;
}

std::optional<MenuItemValidation> SelectionMenu(NSInteger tag, const ItemValidationState& s)
{
    const bool dicom = s.dicomSeries;
    // These two start a selection and need only an image. The tags after them work on a region
    // that already exists.
    if (OneOf(tag, 10010, 10020)) return Enabled(dicom && s.hasImage);
    if (OneOf(tag, 10030, 10050, 10060, 10070, 10080, 10120, 10170) || In(tag, 10091, 10099))
        return Enabled(dicom && s.regionExists);
    if (tag == 10040) return Enabled(dicom && s.canInvertSelection);
    if (tag == 10100) return Enabled(dicom && s.regionCanUndo);
    if (tag == 10110) return Enabled(dicom && s.regionCanRedo);
    if (In(tag, 10130, 10150)) return Enabled(dicom && s.keptSelections != 0);
    // Looks at anyRegionExists where the others look at regionExists, so it can be enabled while
    // they are not.
    if (tag == 10160) return Enabled(dicom && s.anyRegionExists);
    return std::nullopt;
}

std::optional<MenuItemValidation> OtherMenus(NSInteger tag, const ItemValidationState& s)
{
    if (In(tag, 12091, 12101)) return Enabled(s.dbHasSelectedResults);
    if (OneOf(tag, 13011, 13021)) return Enabled(s.dicomSeries && s.hasActiveFile);
    if (tag == 14010) return Enabled(s.mprViewHidden);
    // More than 4 means that at least 5 frames are needed, besides a suitable modality.
    if (OneOf(tag, 15010, 15020)) return Enabled(s.dicomSeries && s.frames > 4 && s.mprModality);
    if (In(tag, 16010, 16020)) return Enabled(s.networkHasSelectedResults);
    if (tag == 16030) return Enabled(s.hasDicomNodes);
    return std::nullopt;
}

// The toolbar's view and image rules both viewers share (the view switches show their state by
// picture); none for a tag they leave to others.
std::optional<ToolbarItemValidation> SharedToolbarViewAndImageRule(NSInteger tag, const ItemValidationState& s)
{
    ToolbarItemValidation result;
    // The lambda refers to the local result and returns a copy of it. A picture name must
    // therefore be set before the call, or it would be missing from the copy.
    const auto enabled = [&result](bool on)
    {
        result.enabled = on;
        return std::optional<ToolbarItemValidation>(result);
    };
    switch (tag)
    {
    case 3100: return enabled(s.hasSeries && s.seriesCount > 0);
    case 3180: case 3190: case 3200: return enabled(s.hasSeries);
    case 3080:
        // The picture carries the on or off state here, where the menu item with the same tag uses
        // a check mark.
        result.imageName = s.synchronizedSeriesFrames ? QStringLiteral("frames-sync-on") : QStringLiteral("frames-sync");
        return enabled(true);
    case 3090:
        result.imageName = s.synchronizedSeriesLevelWindow ? QStringLiteral("level-window-sync-on")
                                                           : QStringLiteral("level-window-sync");
        return enabled(true);
    case 3120:
    {
        // The pressed picture needs both the option and a place to show the lines, so a disabled
        // item does not look switched on.
        const bool shown = s.dicomSeries && s.seriesOrMPRViewVisible;
        result.imageName = shown && s.showAllLocalizerLines ? QStringLiteral("localizer-on") : QStringLiteral("localizer");
        return enabled(shown);
    }
    case 3130:
        result.imageName = s.dicomSeries && s.drawCrossReferenceLines ? QStringLiteral("scout-lines-on")
                                                                      : QStringLiteral("scout-lines");
        return enabled(s.dicomSeries);
    // Image items.
    case 5030: case 5031: return enabled(s.dicomSeries && s.hasImage);
    // From 5100 on the toolbar numbers its image items in its own way: 5120 follows the same rule
    // as the menu's 5220, and 5143 the same as 5244. ImageMenu's ranges must not be applied to
    // toolbar tags.
    case 5100: case 5110: return enabled(s.hasSeries && s.frames > 1);
    case 5120: return enabled(s.actualFrames > 1);
    case 5130: case 5140: return enabled(s.dicomSeries);
    case 5141: case 5142: return enabled(s.dicomSeries && s.hasPixelSpacing);
    case 5143: return enabled(s.dicomSeries && s.hasUSRegions);
    default: break;
    }
    if (std::optional<bool> rule = SharedFrameRule(tag, s)) return enabled(*rule);
    if (In(tag, 5040, 5080)) return enabled(s.hasSeries);
    return std::nullopt;
}

} // namespace

MenuItemValidation ValidateMenuItemTag(NSInteger tag, const ItemValidationState& s)
{
    // The order is free only for tags that one rule claims. If two rules ever answer for the same
    // tag, the earlier one hides the later.
    for (auto rule : {FileMenu, EditMenu, ViewMenu, ImageMenu})
        if (std::optional<MenuItemValidation> result = rule(tag, s)) return *result;
    if (std::optional<bool> rule = SharedMovieRule(tag, s)) return Enabled(*rule);
    // Tools can be chosen at any time, even without a series, and only the current one is checked.
    if (const ToolItem* item = ToolItemOfTag(tag)) return EnabledWithCheck(true, s.tool == item->tool);
    for (auto rule : {SelectionMenu, OtherMenus})
        if (std::optional<MenuItemValidation> result = rule(tag, s)) return *result;
    // A tag that no rule knows gets the default values of the struct, so an item added without a
    // rule takes its state from there.
    return {};
}

// Goes through numbered steps and returns at the first rule that fits. The palette tag and the
// selected tool are filled in only for items that get past the earlier steps. The palette tag is
// 5150 plus the palette number, so palette 3 selects 5153.
ToolbarItemValidation ValidateToolbarItemTag(NSInteger tag, const ItemValidationState& s)
{
    ToolbarItemValidation result;
    const auto enabled = [&result](bool on)
    {
        result.enabled = on;
        return result;
    };
    // 1. Playing a movie locks the toolbar.
    if (s.tool == 19) return enabled(false);
    // 2. File items: copying to a folder needs series only.
    if (std::optional<bool> rule = SharedFileRule(tag, s)) return enabled(*rule);
    if (In(tag, 1060, 1063)) return enabled(s.seriesCount > 0);
    if (std::optional<bool> rule = SharedExportRule(tag, s)) return enabled(*rule);
    // 3. Edit items.
    switch (tag)
    {
    case 2010: return enabled(s.canUndo);
    case 2020: return enabled(s.canRedo);
    case 2050: case 2060: case 2080: case 2090: return enabled(s.hasImage);
    case 2070: return enabled(s.hasActiveFile);
    case 2100: case 2120: case 2130: case 2140: case 2150: return enabled(s.dicomSeries);
    case 2110: return enabled(s.hasSeries && s.files > 1);
    case 2111: case 2112: case 2131: case 2132: return enabled(SeveralSeriesAndDicom(s));
    case 2160: return enabled(s.dicomSeries && s.activeFileLacksPreamble);
    default: break;
    }
    // 4. and 5. View and image items.
    if (std::optional<ToolbarItemValidation> rule = SharedToolbarViewAndImageRule(tag, s)) return *rule;
    // 6. The palette pop-up follows the active series.
    if (s.dicomSeries) result.paletteTag = 5150 + s.palette;
    // 7. Filters and movies.
    if (std::optional<bool> rule = SharedMovieRule(tag, s)) return enabled(*rule);
    // 8. The selected tool item follows the tool.
    if (SelectionTool(s.tool))
        result.selectedIdentifier = QStringLiteral("Selection");
    else if (const ToolItem* item = ToolItemOfTag(tag); item && item->identifier && item->tool == s.tool)
        result.selectedIdentifier = QString::fromLatin1(item->identifier);
    // 9. The rest.
    if (OneOf(tag, 13011, 13021)) return enabled(s.dicomSeries && s.hasActiveFile);
    if (tag == 14010) return enabled(s.mprViewHidden);
    // An item without a rule is enabled here, and keeps the palette and tool set above. That is
    // how the tool items are answered.
    return enabled(true);
}

// ---- The disc viewer: the same menus without the commands it lacks, keyed by its own tags.

namespace
{
// Tags up to 1054; the disc viewer's merge (1053) and split (1054) items.
std::optional<bool> DiscViewerFileRule(NSInteger tag, const ItemValidationState& s)
{
    // In the shared rule 1053 and 1054 ask for several open series, so the disc viewer's meaning
    // has to be tested first.
    if (tag == 1053) return s.hasSeries && s.frames >= 2 && s.files > 1;
    if (tag == 1054) return s.hasSeries && s.frames >= 2 && s.files == 1;
    // Stops at 1052, so the shared rules for 1055 to 1057 are never applied to the disc viewer's
    // items.
    if (tag < 1053) return SharedFileRule(tag, s);
    return std::nullopt;
}

std::optional<bool> DiscViewerExportRule(NSInteger tag, const ItemValidationState& s)
{
    // Passes on two of the shared rule's three ranges. Tags 1120 to 1129 get no answer from here.
    if (In(tag, 1080, 1089) || In(tag, 1100, 1109)) return SharedExportRule(tag, s);
    return std::nullopt;
}

// The edit items the disc viewer keeps: undo, copying, and the file and UID items' tags of its nib.
std::optional<bool> DiscViewerEditRule(NSInteger tag, const ItemValidationState& s)
{
    switch (tag)
    {
    case 2010: return s.canUndo;
    case 2020: return s.canRedo;
    case 2050: case 2060: case 2080: case 2090: return s.hasImage;
    case 2070: return s.hasActiveFile;
    case 2100: case 2120: case 2130: case 2140: case 2150: return s.dicomSeries;
    case 2131: case 2132: return SeveralSeriesAndDicom(s);
    case 2110: return s.hasSeries && s.files > 1;
    // Differs from the main viewer for the same tag: it asks for a second file in the series and
    // not for a DICOM series.
    case 2111: return s.seriesCount >= 2 && s.hasSeries && s.files > 1;
    case 2160: return s.dicomSeries && s.activeFileLacksPreamble;
    default: return std::nullopt;
    }
}

// A tool item of the disc viewer: the selection tools are not among them.
const ToolItem* DiscViewerToolItemOfTag(NSInteger tag)
{
    const ToolItem* item = ToolItemOfTag(tag);
    // A row without an identifier is treated as unknown, which drops the seven selection tools.
    return item && item->identifier ? item : nullptr;
}

// Searches by tool and not by tag, for the toolbar, where the answer must not depend on which item
// is being asked about.
const ToolItem* DiscViewerToolItemOfTool(int tool)
{
    for (const ToolItem& item : kToolItems)
        if (item.identifier && item.tool == tool) return &item;
    return nullptr;
}
} // namespace

MenuItemValidation ValidateDiscViewerMenuItemTag(NSInteger tag, const ItemValidationState& s)
{
    if (std::optional<bool> rule = DiscViewerFileRule(tag, s)) return Enabled(*rule);
    // One range suffices because all these copies need just an open series. The main viewer's menu
    // is stricter for 1062 and 1063.
    if (In(tag, 1060, 1065)) return Enabled(s.seriesCount > 0);
    if (std::optional<bool> rule = DiscViewerExportRule(tag, s)) return Enabled(*rule);
    if (OneOf(tag, 1170, 1180)) return Enabled(s.seriesCount > 0);
    if (In(tag, 1200, 1230)) return Enabled(s.hasSeries && s.frames > 0);
    // Asked before the view and image rules. Tags 2030 and 2170 are not part of it because the
    // toolbar shares this rule and only the menu answers for those two.
    if (std::optional<bool> rule = DiscViewerEditRule(tag, s)) return Enabled(*rule);
    if (tag == 2030) return Enabled(s.hasSeries && s.frames > 1);
    if (tag == 2170) return Enabled(s.pasteboardHasItems);
    // No selections, kept selections or regions-of-interest layer; the ultrasound items have no rule.
    if (!OneOf(tag, 4040, 4050, 4060) && !In(tag, 3140, 3153))
        if (std::optional<MenuItemValidation> result = ViewMenu(tag, s)) return *result;
    // No replacing of images, no saving as zip file or 16-bit TIFF.
    if (tag != 5032 && !In(tag, 5291, 5310))
        if (std::optional<MenuItemValidation> result = ImageMenu(tag, s)) return *result;
    if (std::optional<bool> rule = SharedMovieRule(tag, s)) return Enabled(*rule);
    if (const ToolItem* item = DiscViewerToolItemOfTag(tag)) return EnabledWithCheck(true, s.tool == item->tool);
    if (tag == 14010) return Enabled(s.mprViewHidden);
    return {};
}

ToolbarItemValidation ValidateDiscViewerToolbarItemTag(NSInteger tag, const ItemValidationState& s)
{
    ToolbarItemValidation result;
    const auto enabled = [&result](bool on)
    {
        result.enabled = on;
        return result;
    };
    // Comes first so that nothing can be started while a movie plays. The answer then carries no
    // palette or selected tool.
    if (s.tool == 19) return enabled(false);
    if (std::optional<bool> rule = DiscViewerFileRule(tag, s)) return enabled(*rule);
    if (In(tag, 1060, 1063)) return enabled(s.seriesCount > 0);
    if (std::optional<bool> rule = DiscViewerExportRule(tag, s)) return enabled(*rule);
    if (std::optional<bool> rule = DiscViewerEditRule(tag, s)) return enabled(*rule);
    if (std::optional<ToolbarItemValidation> rule = SharedToolbarViewAndImageRule(tag, s)) return *rule;
    // Set before the remaining rules so that each later answer includes it. Items answered above
    // this line return without a palette tag.
    if (s.dicomSeries) result.paletteTag = 5150 + s.palette;
    if (std::optional<bool> rule = SharedMovieRule(tag, s)) return enabled(*rule);
    // Whichever item is asked, the current tool's item shows as selected.
    if (SelectionTool(s.tool))
        result.selectedIdentifier = QStringLiteral("Selection");
    else if (const ToolItem* item = DiscViewerToolItemOfTool(s.tool))
        result.selectedIdentifier = QString::fromLatin1(item->identifier);
    if (tag == 14010) return enabled(s.mprViewHidden);
    return enabled(true);
}
