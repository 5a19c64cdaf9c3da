// The frames view's set-up, responder hooks, menu validation and the way from a tile to its series,
// frame and picture, with the tile sizes and scales.
#include "NSViewFrames.h"

#include "CDicomAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "NSColor.h"
#include "NSDicomString.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSNib.h"
#include "NSStringDrawing.h"
#include "NSTimer.h"
#include "NSTrackingArea.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "NSViewMPR.h"
#include "NSViewPane.h"
#include "NSViewSeries.h"
#include "ViewerDelegate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace
{
// SOP classes of structured reports, shown as the SR picture.
constexpr std::array<std::string_view, 7> kReportClasses = {
    "1.2.840.10008.5.1.4.1.1.88.11", "1.2.840.10008.5.1.4.1.1.88.22", "1.2.840.10008.5.1.4.1.1.88.33",
    "1.2.840.10008.5.1.4.1.1.88.50", "1.2.840.10008.5.1.4.1.1.88.59", "1.2.840.10008.5.1.4.1.1.88.65",
    "1.2.840.10008.5.1.4.1.1.88.67"};
// Kept apart from the report classes because it leads to a different picture.
constexpr std::string_view kEncapsulatedPDF = "1.2.840.10008.5.1.4.1.1.104.1";

// Converts text from the file's own code page to a Qt string, taking the converter's result as
// UTF-8. The file is dereferenced without a test, so callers must have one.
NSString Decoded(CDicomFile* file, const CStringA& text, const char* vr)
{
    return QString::fromUtf8(
        NSDicomString::getString_ofCodepage(text.GetString(), file->GetCodePageString().GetString(), vr)
            .GetString());
}
} // namespace

NSViewFrames::NSViewFrames(QWidget* parent) : NSView(parent)
{
    setMinimumSize(200, 200);
    // The view takes the keys once clicked, as the first responder it accepts to be.
    setFocusPolicy(Qt::ClickFocus);
    // Re-arranging the tiles keeps each tile's zoom and centres its image again.
    clViewMode.m_bRecentreGrid = true;
    // A virtual call made during construction binds to this class's version, so a derived view's
    // override does not run from here, nor do its overrides of what this call reaches, such as
    // getDicomSeriesOfTile.
    awakeFromNib();
}

NSViewFrames::~NSViewFrames()
{
    // Deleting null does nothing, so an idle view needs no test here. pMovedAnnotation is left
    // alone because it belongs to the frame's list.
    delete timerSelection;
    delete pAnnotation;
}

void NSViewFrames::awakeFromNib()
{
    bIsResizing = false;
    NSInteger rows = 0, columns = 0;
    storedLayout(QStringLiteral("FramesView"), rows, columns);
    // Zero and negative counts become 1 here, before the casts to unsigned below could turn a
    // negative one into a huge number.
    if (rows < 2) rows = 1;
    if (columns < 2) columns = 1;
    // A stored count beyond any screen is a broken value, not a layout.
    rows = std::min<NSInteger>(rows, 64);
    columns = std::min<NSInteger>(columns, 64);
    // The layout is computed before imageStop is loaded further down, so in this first pass a
    // series without an image is measured as 512 by 512.
    setTilesLayoutWithRows_andColumns_andFirstSize(uint32_t(rows), uint32_t(columns), 1);
    registerForDraggedTypes({kSeriesDragType});

    resetToolFlags();
    m_bImgTilesChecked = m_bImgCloseChecked = false;

    // The view borrows these pictures, which is why the destructor does not delete them.
    m_imgTilesChecked = NSImage::imageNamed(QStringLiteral("tiles_on"));
    m_imgTilesUnchecked = NSImage::imageNamed(QStringLiteral("tiles_off"));
    m_imgCloseChecked = NSImage::imageNamed(QStringLiteral("close2"));
    m_imgCloseUnchecked = NSImage::imageNamed(QStringLiteral("close1"));
    imageStop = NSImage::imageNamed(QStringLiteral("stop_image"));
    imageSR = NSImage::imageNamed(QStringLiteral("sr_image"));
    imagePDF = NSImage::imageNamed(QStringLiteral("pdf_image"));
}

// With the view "FramesView" and a non-zero "FramesView User Defined", this reads "FramesView User
// Rows" and "FramesView User Columns"; otherwise "FramesView Rows" and "FramesView Columns". The
// values come back unchecked, so the caller must bring them into range, as awakeFromNib does.
void NSViewFrames::storedLayout(const NSString& view, NSInteger& rows, NSInteger& columns)
{
    const NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    const bool user = defaults.integerForKey(view + QStringLiteral(" User Defined")) != 0;
    rows = defaults.integerForKey(view + (user ? QStringLiteral(" User Rows") : QStringLiteral(" Rows")));
    columns = defaults.integerForKey(view + (user ? QStringLiteral(" User Columns") : QStringLiteral(" Columns")));
}

// Puts every tool back to idle in one place. A new tool flag or a new borrowed pointer has to be
// added here too, or it would survive a reset.
void NSViewFrames::resetToolFlags()
{
    nKeyState = nStep = 0;
    nRectPos = 0;
    bScroll = bLevelWindow = bZoomWindow = bZoomDynamic = bSelRectangle = bSelPolygon = bSelCircle =
        bSelEllipse = bSelFreeHand = bArrow = bMeasureDistance = bMeasureAngle = bMeasureCobbAngle = bEraser =
            bMoveAnnotation = bMoveArrowPoint = bMoveDistancePoint = bMoveAnglePoint = bMoveCobbAnglePoint =
                bMoveCobbAngleText = bLColorProbe = bRColorProbe = bROITool = bRectROITool = bChangeROITool =
                    bMoveROITool = bMoveROIText = bPolyline = bMovePolylinePoint = bMovePolylineText =
                        bCreateCrop = bMoveCrop = bChangeCrop = bFrameBrowser = false;
    nAnnoOffsetX = nAnnoOffsetY = 0;
    // The pointer is cleared right after the delete, because both the destructor and the next
    // reset delete it again.
    delete timerSelection;
    timerSelection = nullptr;
    timerIsOn = false;
    nStartPos = 0;
    ptStart = NSPoint();
    // An element under construction is dropped, not stored; borrowed pointers are let go.
    delete pAnnotation;
    pAnnotation = nullptr;
    pMovedAnnotation = nullptr;
    pActiveRoi = nullptr;
    pPolyline = nullptr;
    pCobbAngle = nullptr;
    pSelectedLine = nullptr;
    nChangedPoint = -1;
}

void NSViewFrames::viewWillStartLiveResize()
{
    NSView::viewWillStartLiveResize();
    bIsResizing = true;
}

void NSViewFrames::viewDidEndLiveResize()
{
    NSView::viewDidEndLiveResize();
    bIsResizing = false;
    // The flag is cleared first: while it is set, drawing only fills the background, and this call
    // asks for the redraw that must show the tiles again.
    calculateTileSizesAndScales(true);
}

// Full-screen changes share the flag of the live resize, so the tiles are laid out once at the
// end.
void NSViewFrames::viewWillChangeFullScreen()
{
    bIsResizing = true;
}

void NSViewFrames::viewDidChangeFullScreen()
{
    bIsResizing = false;
    calculateTileSizesAndScales(true);
}

// Null without a current shell, so callers have to test the result.
DICOMDocument* NSViewFrames::getDocument() const
{
    ViewerDelegate* shell = ViewerDelegate::current();
    return shell ? shell->getDocument() : nullptr;
}

// The index is ignored here, so even an index past the last tile gives the active series. Derived
// views may answer differently for each tile.
CDicomSeries* NSViewFrames::getDicomSeriesOfTile(uint32_t)
{
    DICOMDocument* doc = getDocument();
    DICOMSeries* series = doc ? doc->getSeries() : nullptr;
    return series ? series->getDICOMSeries() : nullptr;
}

bool NSViewFrames::hasManyFrames(uint32_t tile)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    return series && series->GetFrameCount() > 1;
}

// With first visible frame 10, tile 3 shows frame 13. The result is not checked against the
// series' frame count, so it can lie past the last frame.
int NSViewFrames::getFrameOfTile(uint32_t tile)
{
    return int(tile + getFirstVisibleFrame());
}

int NSViewFrames::getSeriesIDOfTile(uint32_t tile)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    return series ? int(series->GetSeriesID()) : -1;
}

NSImage* NSViewFrames::getImageOfTile(uint32_t tile)
{
    if (!getDicomSeriesOfTile(tile)) return nullptr;
    return getImageOfTile_andFrame(tile, getFrameOfTile(tile));
}

NSImage* NSViewFrames::getImageOfTile_andFrame(uint32_t tile, int frame)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    if (!series) return nullptr;
    if (CDicomFile* file = series->GetDicomFile())
    {
        // Trimmed because the comparisons below are exact and padding would make them fail. The
        // string must stay a named variable, since sop only points into it.
        const CStringA uid = file->GetSOPClassUID().Trim();
        const std::string_view sop(uid.GetString());
        if (std::find(kReportClasses.begin(), kReportClasses.end(), sop) != kReportClasses.end())
            return imageSR;
        // Catches reports whose SOP class is not in the list above.
        if (file->GetModality() == "SR") return imageSR;
        if (sop == kEncapsulatedPDF) return imagePDF;
    }
    // Tested before the cast, which would turn -1 into a very large index.
    if (frame < 0) return nullptr;
    CDicomFrame* f = series->GetFrame((unsigned long)frame);
    return f ? static_cast<NSImage*>(f->GetUIImage(true)) : nullptr;
}

NSString NSViewFrames::getPatientNameOfSeries(CDicomSeries* series)
{
    // The name is taken from the series' first file, index 0.
    CDicomFile* file = series ? series->GetDicomFile(0) : nullptr;
    const CStringA name = file ? file->GetPatientName() : CStringA();
    if (name.IsEmpty()) return LoadLocaleText(QStringLiteral("No patient name"));
    // A name that is not empty can only have come from a file, so file is not null here.
    return Decoded(file, name, "PN").trimmed();
}

NSString NSViewFrames::getPatientSexOfSeries(CDicomSeries* series)
{
    CDicomFile* file = series ? series->GetDicomFile(0) : nullptr;
    const CStringA sex = file ? file->GetPatientSex() : CStringA();
    // Unlike the name, a missing sex gives an empty string and no replacement text.
    if (sex.IsEmpty()) return {};
    return Decoded(file, sex, "CS");
}

int NSViewFrames::getActiveTile()
{
    DICOMDocument* doc = getDocument();
    if (!doc) return -1;
    // The index is raised to 0 only to keep the cast valid; when no series is active, the next
    // line discards what was fetched.
    DICOMSeries* active = doc->getSeries(uint64_t(std::max(doc->getActiveSeries(), 0)));
    CDicomSeries* series = doc->getActiveSeries() >= 0 && active ? active->getDICOMSeries() : nullptr;
    if (!series) return -1;
    // Both numbers are made signed before subtracting, so an active frame before the first visible
    // one gives a negative result instead of wrapping. With first visible frame 5 and 4 tiles,
    // active frame 7 is tile 2, while frames 3 and 9 give -2 and 4, and so -1.
    const long long t = (long long)series->GetActiveFrame() - (long long)getFirstVisibleFrame();
    return t >= 0 && t < getTilesCount() ? int(t) : -1;
}

int NSViewFrames::getTileOfPoint(const NSPoint& point)
{
    for (long i = 0; i < getTilesCount(); ++i)
    {
        const CTile* tile = getTile(uint32_t(i));
        if (!tile) continue;
        const CRect& r = tile->m_rcInner;
        if (r.left < point.x() && point.x() < r.right && r.top < point.y() && point.y() < r.bottom)
            return int(i);
    }
    return -1;
}

void NSViewFrames::setTilesLayoutWithRows_andColumns_andFirstSize(uint32_t rows, uint32_t columns,
                                                                  uint32_t firstSize)
{
    // The first tile can span no more cells than the grid has in either direction: 3 rows, 2
    // columns and a first size of 4 give 2.
    clViewMode.SetLayout(rows, columns, std::min({rows, columns, firstSize}));
    calculateTileSizesAndScales(true);
}

// Each output may be null when the caller does not need it.
void NSViewFrames::getTilesLayoutWithRows_andColumns_andFirstSize(uint32_t* rows, uint32_t* columns,
                                                                  uint32_t* firstSize) const
{
    uint32_t r = 0, c = 0, f = 0;
    clViewMode.GetLayout(r, c, f);
    if (rows) *rows = r;
    if (columns) *columns = c;
    if (firstSize) *firstSize = f;
}

void NSViewFrames::calculateRulerWidth_andHeight(int* width, int* height)
{
    int w = 0, h = 0;
    ViewerDelegate* shell = ViewerDelegate::current();
    const bool horizontal = shell && shell->getShowHorizontalRuler();
    const bool vertical = shell && shell->getShowVerticalRuler();
    if (horizontal || vertical)
    {
        const NSFont font = NSFont::fontWithName_size(GetAnnotationFontName(), 9);
        // Only the height of the sample text is used, so its digits do not affect the ruler.
        const int line = int(NSStringDrawing::sizeWithFont(QStringLiteral("9999"), font).height());
        if (horizontal) h = line;
        // The vertical ruler's labels are turned by a quarter, so it too is one text line wide.
        if (vertical) w = line;
    }
    if (width) *width = w;
    if (height) *height = h;
}

// Renews image sizes, ruler sizes and the tile area but leaves the scales as they are. It measures
// the series' current image for each tile, whereas calculateTileSizesAndScales measures the frame
// each tile shows.
void NSViewFrames::calculateTileSizes(bool redraw)
{
    for (long i = 0; i < getTilesCount(); ++i)
    {
        CDicomSeries* series = getDicomSeriesOfTile(uint32_t(i));
        if (!series)
        {
            clViewMode.SetTileImageSize(uint32_t(i), 0, 0);
            continue;
        }
        MCImage* image = series->GetImage();
        int w = image ? int(image->GetWidth()) : 0, h = image ? int(image->GetHeight()) : 0;
        if (!image)
        {
            // Each side falls back to 512 by itself when the placeholder is missing or reports 0
            // for it.
            w = imageStop && imageStop->pixelsWide() ? imageStop->pixelsWide() : 512;
            h = imageStop && imageStop->pixelsHigh() ? imageStop->pixelsHigh() : 512;
        }
        clViewMode.SetTileImageSize(uint32_t(i), w, h);
    }
    int rw = 0, rh = 0;
    calculateRulerWidth_andHeight(&rw, &rh);
    clViewMode.SetRulerSize(rw, rh);
    // The top 22 pixels stay free for the header strip: a view 622 pixels high leaves 600 for the
    // tiles.
    clViewMode.SetRect(CRect(0, 22, int(width()), int(height())), false);
    if (redraw) setNeedsDisplay(true);
}

void NSViewFrames::calculateTileSizesAndScales(bool redraw)
{
    ++m_nLayoutCount;
    for (long i = 0; i < getTilesCount(); ++i)
    {
        const uint32_t t = uint32_t(i);
        CDicomSeries* series = getDicomSeriesOfTile(t);
        if (!series)
        {
            clViewMode.SetTileImageSize(t, 0, 0);
            setScaleFactorOfTile_Scale_Redraw(t, 0.0, false);
            continue;
        }
        // Read before the tile is given its new image size, so that the comparison below uses the
        // scale it had on entry.
        const double current = getScaleFactorOfTile(t);
        const int frame = getFrameOfTile(t);
        MCImage* image = frame >= 0 ? series->GetImage((unsigned long)frame) : nullptr;
        int w = image ? int(image->GetWidth()) : 0, h = image ? int(image->GetHeight()) : 0;
        if (!image)
        {
            w = imageStop && imageStop->pixelsWide() ? imageStop->pixelsWide() : 512;
            h = imageStop && imageStop->pixelsHigh() ? imageStop->pixelsHigh() : 512;
        }
        clViewMode.SetTileImageSize(t, w, h);
        // Measured on the tile's current inner rectangle, before the tiles are arranged again below.
        const double fit = getFitFactorOfTile(int(t));
        // A fit of 0.8 with a current scale of 1.5 gives 0.8; a fit of 2.0 with a current scale of
        // 1.0 stays at 1.0. Redrawing is off inside the loop, so one request at the end covers all
        // tiles.
        setScaleFactorOfTile_Scale_Redraw(t, std::min(fit, current), false);
    }
    int rw = 0, rh = 0;
    calculateRulerWidth_andHeight(&rw, &rh);
    clViewMode.SetRulerSize(rw, rh);
    // The header strip takes the top 22 pixels.
    clViewMode.SetRect(CRect(0, 22, int(width()), int(height())), false);
    if (redraw) setNeedsDisplay(true);
}

void NSViewFrames::changeAnnotationColor(const NSColor& color)
{
    // No tile under the point is an index past the end: the frames view shows its series anyway.
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(getTileOfPoint(ptMenu)));
    CDicomFrame* frame = series ? series->GetFrame() : nullptr;
    CAnnotation* selected = frame ? getSelectedAnnotationOfTile(getActiveTile()) : nullptr;
    // Type 2 is the arrow, the same number validateMenuItem tests for the arrow commands.
    if (!selected || selected->GetType() != 2) return;
    // The ID is kept so that the annotation can be looked up again and selected after the colour
    // change, without using the earlier pointer.
    const int id = int(selected->GetID());
    // Rounds a component from 0 to 1 to the nearest byte: 0.5 gives 128 and 1.0 gives 255. A
    // larger component would spill into the neighbouring byte of packed.
    const auto byte = [](double v) { return unsigned(v * 255 + 0.5); };
    // Red 1.0, green 0.5 and blue 0 pack to 0xFF8000, which is taken apart again into the quad
    // below.
    const unsigned packed =
        byte(color.redComponent()) * 65536 + byte(color.greenComponent()) * 256 + byte(color.blueComponent());
    _MRGBQUAD quad;
    quad.rgbBlue = uint8_t(packed & 0xFF);
    quad.rgbGreen = uint8_t((packed >> 8) & 0xFF);
    quad.rgbRed = uint8_t((packed >> 16) & 0xFF);
    quad.rgbReserved = 0;
    frame->ChangeAnnotationColor(quad);
    series->SelectAnnotation(frame, series->GetAnnotationByID(id));
    setNeedsDisplay(true);
}

// The point of the context menu decides whose series and image are checked, while the annotation
// and the frame count come from the active tile.
bool NSViewFrames::validateMenuItem(NSMenuItem* item)
{
    if (!item) return false;
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(getTileOfPoint(ptMenu)));
    if (!series || !series->GetImage()) return false;
    const NSString action = item->action();
    const int active = getActiveTile();
    CAnnotation* selected = getSelectedAnnotationOfTile(active);
    // 0 stands for no selection, 1 for a text, 2 for an arrow, and 3 and 4 for measurements; the
    // tests below rely on these numbers.
    const int kind = selected ? int(selected->GetType()) : 0;
    // The sign is tested first because -1 must not reach the cast to an unsigned tile.
    const bool many = active >= 0 && hasManyFrames(uint32_t(active));
    // The file stays null for other modalities, which disables all the ultrasound region commands
    // below.
    CDicomFile* file = series->IsUSModality() ? series->GetDicomFile() : nullptr;
    const unsigned long regions = file ? file->GetUSRegionCount() : 0;
    const unsigned long current = file ? file->GetCurrentUSRegion() : 0;
    // Compares the whole action name, including its closing colon, so a renamed action has to be
    // changed here as well.
    const auto is = [&](std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            if (action == QLatin1String(n)) return true;
        return false;
    };
    if (is({"onMenuTextProperties:", "onMenuTextDelete:"})) return kind == 1;
    if (is({"onMenuTextAddToFrameRange:"})) return kind == 1 && many;
    if (is({"onMenuArrowColor:", "onMenuArrowDelete:"})) return kind == 2;
    if (is({"onMenuArrowAddToFrameRange:"})) return kind == 2 && many;
    if (is({"onMenuMeasurementProperties:", "onMenuMeasurementColor:", "onMenuMeasurementDelete:"}))
        return kind == 3 || kind == 4;
    if (is({"onMenuMeasurementAddToFrameRange:"})) return (kind == 3 || kind == 4) && many;
    if (is({"onMenuUSRegionEnableFirstRegion:", "onMenuUSRegionEnablePreviousRegion:"}))
        return file && regions > 1 && current != 0;
    // The test for more than one region comes first, because regions - 1 is unsigned and would
    // wrap at 0. With 3 regions and current region 2, these two commands are off and the two above
    // are on.
    if (is({"onMenuUSRegionEnableNextRegion:", "onMenuUSRegionEnableLastRegion:"}))
        return file && regions > 1 && current < regions - 1;
    if (is({"onMenuUSRegionSetActiveUSRegion:"})) return file && regions != 0;
    // Actions not named above are enabled as soon as the series has an image.
    return true;
}

void NSViewFrames::registerViewClasses()
{
    // The static local runs the registration on the first call only, so later calls do nothing.
    static const bool registered = []
    {
        NSNib::registerClass(QStringLiteral("NSViewFrames"), [](QWidget* p) { return new NSViewFrames(p); });
        NSNib::registerClass(QStringLiteral("NSViewSeries"), [](QWidget* p) { return new NSViewSeries(p); });
        NSNib::registerClass(QStringLiteral("NSViewMPR"), [](QWidget* p) { return new NSViewMPR(p); });
        NSNib::registerClass(QStringLiteral("NSViewPane"), [](QWidget* p) { return new NSViewPane(p); });
        return true;
    }();
    (void)registered;
}
