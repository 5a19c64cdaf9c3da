// The series view's tiles, placing and removing series, its context menu, drawing and input.
#include "NSViewSeries.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CPlaneGeometry.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSSelectTile.h"
#include "NSDragging.h"
#include "NSEvent.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSSelectSeries.h"
#include "NSTool.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "ViewerDelegate.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Used for the outline of a tile that is neither active, temporarily marked nor under a drag.
const NSColor kHeaderBlue = NSColor::colorWithCalibratedRed_green_blue_alpha(0.25, 0.5, 1.0, 1.0);
const NSColor kYellow = NSColor::colorWithCalibratedRed_green_blue_alpha(1, 1, 0, 1);

NSRect ToNSRect(const CRect& r)
{
    return NSRect(r.left, r.top, r.Width(), r.Height());
}

// Points on the edges count as hits here, unlike in StrictlyInside.
bool Holds(const NSRect& r, const NSPoint& p)
{
    return r.left() <= p.x() && p.x() <= r.right() && r.top() <= p.y() && p.y() <= r.bottom();
}

// Points on the edges are misses: for a rectangle from x = 8 to x = 112, 8 is outside and 8.5 is
// inside. A point on a border that two rectangles share therefore belongs to neither of them.
bool StrictlyInside(const CRect& r, const NSPoint& p)
{
    return r.left < p.x() && p.x() < r.right && r.top < p.y() && p.y() < r.bottom;
}

// Two one-point frames at the rectangle and one point inside it.
void FrameAt(const CRect& r)
{
    NSFrameRect(ToNSRect(r));
    CRect inner = r;
    inner.DeflateRect(1, 1);
    NSFrameRect(ToNSRect(inner));
}

using Action = void (NSViewSeries::*)(NSObject*);
// Maps action names to the methods that carry them out. respondsToAction, performAction and
// validateMenuItem all look here first, so a menu entry for this class needs its name in this
// table; a name that is missing goes to NSViewFrames instead.
const std::map<NSString, Action>& Actions()
{
    static const std::map<NSString, Action> actions{
        {QStringLiteral("emptyTile:"), &NSViewSeries::emptyTile},
        {QStringLiteral("emptyAllTiles:"), &NSViewSeries::emptyAllTiles},
        {QStringLiteral("sendSeriesToTile:"), &NSViewSeries::sendSeriesToTile},
        {QStringLiteral("loadSeries:"), &NSViewSeries::loadSeries},
        {QStringLiteral("closeSeries:"), &NSViewSeries::closeSeries},
        {QStringLiteral("lockSeries:"), &NSViewSeries::lockSeries},
    };
    return actions;
}

// Returns the index of the first selected series, -1 when the dialog was cancelled and -2 when it
// was confirmed with nothing selected. loadSeries relies on the difference: it warns on -2 and
// does nothing on -1.
long DefaultSeriesChooser(std::vector<CDicomSeries*>& series)
{
    NSImportSeries chooser;
    chooser.setSeries(&series);
    if (chooser.runModal() == 0) return -1;
    return chooser.vSelected.empty() ? -2 : chooser.vSelected.front();
}
} // namespace

// Both choosers can be replaced, for instance to answer without a dialog. An empty function is
// allowed: sendSeriesToTile and loadSeries then return before doing anything.
std::function<long(NSViewSeries&)> NSViewSeries::runTileChooser = &NSSelectTile::chooseTile;
std::function<long(std::vector<CDicomSeries*>&)> NSViewSeries::runSeriesChooser = DefaultSeriesChooser;

NSViewSeries::NSViewSeries(QWidget* parent) : NSViewFrames(parent)
{
    // The qualified call runs this class's own set-up. The base constructor has finished by now,
    // so the tiles and pictures that the set-up uses exist.
    NSViewSeries::awakeFromNib();
}

void NSViewSeries::awakeFromNib()
{
    // The frames view's set-up (drag type, tools, pictures) ran in its constructor; a tile without an
    // image shows the "no image" picture here.
    m_nActiveTile = m_nTempActiveTile = -1;
    m_bSynchronizedSeriesFrames = m_bSynchronizedSeriesLevelWindow = false;
    m_bDrawCrossReferenceLines = true;
    m_bDragIsOn = false;
    NSInteger rows = 0, columns = 0;
    storedLayout(QStringLiteral("SeriesView"), rows, columns);
    // Without a usable stored layout, rows = 0 and columns = 0 become one row of two tiles. Both
    // values must be at least 1 before the conversion to unsigned below, where a negative count
    // would turn into a huge one.
    if (rows < 2) rows = 1;
    if (columns <= 0) columns = 2;
    // A stored count beyond any screen is a broken value, not a layout.
    m_nDefaultRows = uint32_t(std::min<NSInteger>(rows, 64));
    m_nDefaultColumns = uint32_t(std::min<NSInteger>(columns, 64));
    // Both lists are emptied before the layout is set, because setting it copies the old contents
    // back into the tiles.
    m_vcTileContents.clear();
    m_vcTileOldContents.clear();
    setTilesLayoutWithRows_andColumns_andFirstSize(m_nDefaultRows, m_nDefaultColumns, 1);
    if (NSImage* noImage = NSImage::imageNamed(QStringLiteral("no_image"))) imageStop = noImage;
    imageLock = NSImage::imageNamed(QStringLiteral("lock"));
    m_bImgTilesChecked = m_bImgCloseChecked = false;
}

// ======== accessors ========

void NSViewSeries::setTemporaryActiveTile(long tile)
{
    // Marks a tile in yellow without touching the active tile or the document; -1 takes the mark
    // away.
    m_nTempActiveTile = tile;
    setNeedsDisplay(true);
}

// Gives null for an empty tile, for a number past the last tile and for a series that was closed
// since. Callers may pass an active tile of -1: as uint32_t it becomes 4294967295, which fails the
// range check.
CDicomSeries* NSViewSeries::getDicomSeriesOfTile(uint32_t tile)
{
    if (tile >= m_vcTileContents.size() || !m_vcTileContents[tile].bFilled) return nullptr;
    return getDicomSeriesOfID(m_vcTileContents[tile].nSeriesID);
}

// Tiles keep identifiers, not pointers, and each lookup goes through the document. A closed series
// is thus found missing instead of being reached through a stale pointer.
CDicomSeries* NSViewSeries::getDicomSeriesOfID(uint64_t id)
{
    DICOMDocument* doc = getDocument();
    DICOMSeries* series = doc ? doc->getSeriesOfID((unsigned long)id) : nullptr;
    return series ? series->getDICOMSeries() : nullptr;
}

// When several tiles show the series, the lowest tile number is returned; -1 means that none does.
long NSViewSeries::getDicomSeriesTile(const CDicomSeries* series) const
{
    if (!series) return -1;
    for (size_t i = 0; i < m_vcTileContents.size(); ++i)
        if (m_vcTileContents[i].bFilled && m_vcTileContents[i].nSeriesID == series->GetSeriesID()) return long(i);
    return -1;
}

int NSViewSeries::getFrameOfTile(uint32_t tile)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    return series ? series->GetActiveFrame() : -1;
}

int NSViewSeries::getShownFrameOfTile(uint32_t tile)
{
    // A locked tile keeps its own frame while its series moves on. Locked at frame 12, it still
    // answers 12 after the series' active frame has become 20, while an unlocked tile with the
    // same series answers 20. If the series is gone, the lock is ignored and the result is -1.
    if (tile < m_vcTileContents.size() && m_vcTileContents[tile].bLocked && getDicomSeriesOfTile(tile))
        return m_vcTileContents[tile].nLockedFrame;
    return getFrameOfTile(tile);
}

void NSViewSeries::setSynchronizedSeriesFrames(bool on)
{
    m_bSynchronizedSeriesFrames = on;
    setNeedsDisplay(true);
}

void NSViewSeries::setSynchronizedSeriesLevelWindow(bool on)
{
    m_bSynchronizedSeriesLevelWindow = on;
    setNeedsDisplay(true);
}

void NSViewSeries::setDrawCrossReferenceLines(bool on)
{
    m_bDrawCrossReferenceLines = on;
    setNeedsDisplay(true);
}

// ======== placing and removing series ========

long NSViewSeries::tileAtPoint(const NSPoint& point) const
{
    for (long i = 0; i < getTilesCount(); ++i)
        if (const CTile* tile = getTile(uint32_t(i)))
        {
            // The hit area is two points larger on each side than the tile, the same rectangle on
            // which the normal outline is drawn. Where grown areas overlap, the lower tile number
            // wins.
            CRect r = tile->GetTileRect();
            r.InflateRect(2, 2);
            if (StrictlyInside(r, point)) return i;
        }
    return -1;
}

// Moves the active tile and the document's active series together. An empty or invalid tile leaves
// the document with no active series, so -1 is the way to deactivate everything.
void NSViewSeries::makeActive(long tile)
{
    m_nActiveTile = tile;
    DICOMDocument* doc = getDocument();
    if (!doc) return;
    if (tile < 0 || size_t(tile) >= m_vcTileContents.size() || !m_vcTileContents[size_t(tile)].bFilled)
        doc->setActiveSeries(-1);
    else
        doc->setActiveSeriesFromID((unsigned long)m_vcTileContents[size_t(tile)].nSeriesID);
}

// Puts a series into a tile, replacing what was there, and makes both active. It does nothing
// without a series, for a tile that doesn't exist or for one without a record. The final copy into
// the old contents lets the series survive the next layout change.
void NSViewSeries::fillTile(long tile, DICOMSeries* series)
{
    CDicomSeries* core = series ? series->getDICOMSeries() : nullptr;
    CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    if (!core || !pTile || size_t(tile) >= m_vcTileContents.size()) return;
    // This is a reference into the vector, so nothing called before the end of the method may
    // change the layout: that reassigns the vector's elements.
    CTileContents& record = m_vcTileContents[size_t(tile)];
    // Starting from a fresh record also removes a lock left by the tile's previous series.
    record = CTileContents();
    record.bFilled = true;
    record.nSeriesID = core->GetSeriesID();
    m_nActiveTile = tile;
    int w = 0, h = 0;
    if (MCImage* image = core->GetImage(); image && image->GetWidth() && image->GetHeight())
    {
        w = int(image->GetWidth());
        h = int(image->GetHeight());
    }
    else
    {
        // A series without an image shows the placeholder picture.
        w = imageStop && imageStop->pixelsWide() ? int(imageStop->pixelsWide()) : 512;
        h = imageStop && imageStop->pixelsHigh() ? int(imageStop->pixelsHigh()) : 512;
    }
    record.nImageWidth = w;
    record.nImageHeight = h;
    // The order matters: the tile needs the image size before it can be fitted, and the fit factor
    // is taken from the fitted tile.
    pTile->SetImageSize(w, h);
    pTile->Fit();
    setScaleFactorOfTile_Scale_Redraw(uint32_t(tile), getFitFactorOfTile(int(tile)), true);
    if (DICOMDocument* doc = getDocument()) doc->setActiveSeriesFromID((unsigned long)record.nSeriesID);
    if (size_t(tile) < m_vcTileOldContents.size()) m_vcTileOldContents[size_t(tile)] = record;
}

// Finds a tile for the series by itself, enlarging the layout by one row or column when none is
// free. With redrop false, a tile that already shows the series may be reused; with redrop true it
// is passed over, so the series can appear a second time.
void NSViewSeries::dropSeries_RedropInNewTile(DICOMSeries* series, bool redrop)
{
    CDicomSeries* core = series ? series->getDICOMSeries() : nullptr;
    if (!core) return;
    // With automatic loading off, the series replaces everything shown. Emptying comes before the
    // search, which then finds the first tile free.
    if (!GetLoadSeriesAutomatically()) emptyAllTiles(nullptr);
    const auto search = [&]() -> long
    {
        for (long i = 0; i < getTilesCount() && size_t(i) < m_vcTileContents.size(); ++i)
        {
            if (!getTile(uint32_t(i))) continue;
            const CTileContents& r = m_vcTileContents[size_t(i)];
            // A tile whose series has been closed counts as free even though its record is still
            // marked as filled.
            if (!r.bFilled || !getDicomSeriesOfID(r.nSeriesID)) return i;
            if (!redrop && r.nSeriesID == core->GetSeriesID()) return i;
        }
        return -1;
    };
    long tile = search();
    if (tile < 0)
    {
        uint32_t rows = 1, columns = 1;
        getTilesLayoutWithRows_andColumns_andFirstSize(&rows, &columns, nullptr);
        const NSRect b = bounds();
        // The new tiles go where they would be the squarer.
        if (b.width() / columns > b.height() / rows)
            ++columns;
        else
            ++rows;
        setTilesLayoutWithRows_andColumns_andFirstSize(rows, columns, 1);
        fitAllOnScreen();
        // The search is repeated because the new layout may have restored old contents into the
        // added tiles. If no tile is free even now, the series isn't placed.
        tile = search();
    }
    if (tile >= 0) fillTile(tile, series);
    setNeedsDisplay(true);
}

void NSViewSeries::dropOnPoint_theSeries(NSPoint point, DICOMSeries* series)
{
    // A point outside the tiles changes nothing but still causes a redraw. Unlike
    // dropSeries_RedropInNewTile, this neither empties other tiles nor changes the layout.
    const long tile = tileAtPoint(point);
    if (tile >= 0 && series && series->getDICOMSeries()) fillTile(tile, series);
    setNeedsDisplay(true);
}

void NSViewSeries::activateSeries(DICOMSeries* series)
{
    CDicomSeries* core = series ? series->getDICOMSeries() : nullptr;
    const long tile = getDicomSeriesTile(core);
    // A series that no tile shows leaves the active tile and the document as they are.
    if (tile < 0) return;
    makeActive(tile);
}

// Takes the series out of each tile that shows it and, if the active tile was among them, chooses
// another. The series must still exist when this is called, since its identifier is read from it.
void NSViewSeries::unloadSeries(DICOMSeries* series)
{
    CDicomSeries* core = series ? series->getDICOMSeries() : nullptr;
    if (!core) return;
    const uint64_t id = core->GetSeriesID();
    const long former = m_nActiveTile;
    for (size_t i = 0; i < m_vcTileContents.size(); ++i)
        if (m_vcTileContents[i].bFilled && m_vcTileContents[i].nSeriesID == id)
        {
            m_vcTileContents[i] = CTileContents();
            if (long(i) == m_nActiveTile) m_nActiveTile = -1;
        }
    // The old contents are cleared too, including those beyond the current layout; otherwise the
    // next layout change would bring the series back.
    for (CTileContents& r : m_vcTileOldContents)
        if (r.bFilled && r.nSeriesID == id) r = CTileContents();
    DICOMDocument* doc = getDocument();
    if (m_nActiveTile < 0)
    {
        if (doc) doc->setActiveSeries(-1);
        long found = -1;
        // Nearest filled tile before the former active one first, then after it.
        for (long i = std::min<long>(former, long(m_vcTileContents.size())) - 1; i >= 0 && found < 0; --i)
            if (m_vcTileContents[size_t(i)].bFilled) found = i;
        for (long i = std::max<long>(former + 1, 0); i < long(m_vcTileContents.size()) && found < 0; ++i)
            if (m_vcTileContents[size_t(i)].bFilled) found = i;
        if (found >= 0)
        {
            makeActive(found);
            setNeedsDisplay(true);
            return;
        }
        setDefaultLayout();
    }
    else if (doc)
        doc->setActiveSeriesFromID((unsigned long)m_vcTileContents[size_t(m_nActiveTile)].nSeriesID);
    setNeedsDisplay(true);
}

void NSViewSeries::setDefaultLayout()
{
    setTilesLayoutWithRows_andColumns_andFirstSize(m_nDefaultRows, m_nDefaultColumns, 1);
}

void NSViewSeries::unloadAllSeries()
{
    // Both lists must be empty before the default layout is set, or the old contents would fill
    // the new tiles again.
    m_vcTileContents.clear();
    m_vcTileOldContents.clear();
    m_nActiveTile = -1;
    if (DICOMDocument* doc = getDocument()) doc->setActiveSeries(-1);
    setDefaultLayout();
}

void NSViewSeries::setTilesLayoutWithRows_andColumns_andFirstSize(uint32_t rows, uint32_t columns,
                                                                  uint32_t firstSize)
{
    // The first tile's size is limited by the smaller side of the grid: for 2 rows, 3 columns and
    // a first size of 4, it becomes 2.
    clViewMode.SetLayout(rows, columns, std::min({rows, columns, firstSize}));
    const size_t count = size_t(std::max(getTilesCount(), 0L));
    if (m_nActiveTile >= long(count)) m_nActiveTile = -1;
    // The contents are rebuilt from the old contents, which grow with the layout but never shrink
    // here. Going from six tiles to two and back to six therefore brings tiles 3 to 6 back with
    // their series.
    m_vcTileContents.assign(count, CTileContents());
    for (size_t i = 0; i < count; ++i)
    {
        if (i < m_vcTileOldContents.size())
        {
            m_vcTileContents[i] = m_vcTileOldContents[i];
            // When no tile is active, the first restored tile that holds a series becomes the
            // active one.
            if (m_nActiveTile < 0 && m_vcTileContents[i].bFilled) m_nActiveTile = long(i);
        }
        else
            m_vcTileOldContents.push_back(CTileContents());
        if (CTile* tile = getTile(uint32_t(i)))
        {
            tile->SetImageSize(m_vcTileContents[i].nImageWidth, m_vcTileContents[i].nImageHeight);
            tile->Fit();
        }
    }
    // Runs last, when each tile has its image size and has been fitted.
    calculateTileSizesAndScales(true);
}

void NSViewSeries::onSeriesChanged(bool)
{
    DICOMDocument* doc = getDocument();
    DICOMSeries* active = doc ? doc->getSeries() : nullptr;
    // Brings the active tile into line with the document, whichever view caused the change.
    // Without an active series only the redraw below takes place.
    if (active) activateSeries(active);
    if (CDicomSeries* core = active ? active->getDICOMSeries() : nullptr)
    {
        clViewMode.SetFrameCount(uint32_t(core->GetFrameCount()));
        onToolChanged();
    }
    setNeedsDisplay(true);
}

void NSViewSeries::synchronizeFieldOfView()
{
    matchFieldOfViewOfTile_placeholder(int(m_nActiveTile), imageStop);
}

// ======== context menu ========

void NSViewSeries::emptyTile(NSObject*)
{
    if (m_nActiveTile < 0 || size_t(m_nActiveTile) >= m_vcTileContents.size()) return;
    // Both records are cleared, so a later layout change can't restore the series. It stays open
    // in the document; only the tile lets go of it.
    m_vcTileContents[size_t(m_nActiveTile)] = CTileContents();
    if (size_t(m_nActiveTile) < m_vcTileOldContents.size()) m_vcTileOldContents[size_t(m_nActiveTile)] = CTileContents();
    long first = -1;
    for (size_t i = 0; i < m_vcTileContents.size() && first < 0; ++i)
        if (m_vcTileContents[i].bFilled) first = long(i);
    // The first tile still filled becomes active. If there is none, this passes -1 and the
    // document has no active series either.
    makeActive(first);
    setNeedsDisplay(true);
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->redrawPane();
}

void NSViewSeries::emptyAllTiles(NSObject*)
{
    for (size_t i = 0; i < m_vcTileContents.size(); ++i)
    {
        m_vcTileContents[i] = CTileContents();
        if (i < m_vcTileOldContents.size()) m_vcTileOldContents[i] = CTileContents();
    }
    makeActive(-1);
    setNeedsDisplay(true);
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->redrawPane();
}

void NSViewSeries::sendSeriesToTile(NSObject*)
{
    // The source is the tile under the right click that opened the menu, as rightMouseDown stored
    // it, and not the active tile.
    const long from = tileAtPoint(ptMenu);
    DICOMDocument* doc = getDocument();
    if (from < 0 || !doc || doc->getSeriesCount() == 0 || !runTileChooser) return;
    // The chooser starts with the active tile marked. The mark is removed after the chooser
    // returns, whether or not the series was moved.
    setTemporaryActiveTile(m_nActiveTile);
    const long to = runTileChooser(*this);
    if (to >= 0 && to != from && to < long(m_vcTileContents.size()) && size_t(from) < m_vcTileContents.size())
    {
        // The whole record moves, lock and locked frame included. The target's former contents are
        // overwritten and the source becomes empty, so this is a move and not a swap.
        m_vcTileContents[size_t(to)] = m_vcTileContents[size_t(from)];
        m_vcTileContents[size_t(from)] = CTileContents();
        if (size_t(from) < m_vcTileOldContents.size()) m_vcTileOldContents[size_t(from)] = CTileContents();
        m_nActiveTile = to;
        CDicomSeries* series = getDicomSeriesOfTile(uint32_t(to));
        MCImage* image = series ? series->GetImage() : nullptr;
        const bool sized = image && image->GetWidth() && image->GetHeight();
        CTileContents& record = m_vcTileContents[size_t(to)];
        record.nImageWidth = sized ? int(image->GetWidth()) : 512;
        record.nImageHeight = sized ? int(image->GetHeight()) : 512;
        if (CTile* tile = getTile(uint32_t(to)))
        {
            tile->SetImageSize(record.nImageWidth, record.nImageHeight);
            tile->Fit();
            setScaleFactorOfTile_Scale_Redraw(uint32_t(to), getFitFactorOfTile(int(to)), true);
        }
        if (size_t(to) < m_vcTileOldContents.size()) m_vcTileOldContents[size_t(to)] = record;
    }
    setTemporaryActiveTile(-1);
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->redrawPane();
}

void NSViewSeries::loadSeries(NSObject*)
{
    DICOMDocument* doc = getDocument();
    if (tileAtPoint(ptMenu) < 0 || !doc || doc->getSeriesCount() == 0 || !runSeriesChooser) return;
    std::vector<CDicomSeries*> series;
    // The chooser's answer is used as an index into the document below, so the list must keep the
    // document's order.
    for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
        if (DICOMSeries* s = doc->getSeries(i)) series.push_back(s->getDICOMSeries());
    const long chosen = runSeriesChooser(series);
    if (chosen == -2)
        NSUtilities::showWarningMessage(QStringLiteral("Please select a file/series"));
    else if (chosen >= 0 && uint64_t(chosen) < doc->getSeriesCount())
    {
        dropOnPoint_theSeries(NSPoint(std::trunc(ptMenu.x()), std::trunc(ptMenu.y())), doc->getSeries(uint64_t(chosen)));
        if (ViewerDelegate* shell = ViewerDelegate::current()) shell->onSeriesChanged(false);
    }
}

void NSViewSeries::closeSeries(NSObject*)
{
    // The right click that opened the menu has already activated a filled tile with an open
    // series, so the active series is the clicked one.
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->closeActiveSeries();
}

// Switches the active tile's lock on or off. Locking stores the frame shown at that moment, or 0
// when the series has no active frame; an empty tile can't be locked.
void NSViewSeries::lockSeries(NSObject*)
{
    if (m_nActiveTile < 0 || size_t(m_nActiveTile) >= m_vcTileContents.size()) return;
    CTileContents& r = m_vcTileContents[size_t(m_nActiveTile)];
    if (r.bLocked)
    {
        r.bLocked = false;
        r.nLockedFrame = 0;
    }
    else if (r.bFilled)
    {
        CDicomSeries* series = getDicomSeriesOfTile(uint32_t(m_nActiveTile));
        r.bLocked = true;
        r.nLockedFrame = series ? std::max(series->GetActiveFrame(), 0) : 0;
    }
    setNeedsDisplay(true);
}

bool NSViewSeries::respondsToAction(const NSString& action) const
{
    return Actions().count(action) != 0 || NSViewFrames::respondsToAction(action);
}

bool NSViewSeries::performAction(const NSString& action, NSObject* sender)
{
    const auto it = Actions().find(action);
    if (it == Actions().end()) return NSViewFrames::performAction(action, sender);
    (this->*(it->second))(sender);
    return true;
}

bool NSViewSeries::validateMenuItem(NSMenuItem* item)
{
    if (!item) return false;
    const NSString action = item->action();
    // Items are judged by the tile under the pointer at this moment, not by the stored menu point.
    // Outside all tiles every item is disabled, those of the base class included.
    const NSPoint pointer = convertPoint_fromView(mouseLocationOutsideOfEventStream(), nullptr);
    const long tile = tileAtPoint(pointer);
    DICOMDocument* doc = getDocument();
    const bool hasSeries = doc && doc->getSeriesCount() > 0;
    const bool filled = tile >= 0 && size_t(tile) < m_vcTileContents.size() && m_vcTileContents[size_t(tile)].bFilled;
    const bool ours = Actions().count(action) != 0;
    if (tile < 0)
    {
        if (action == QLatin1String("lockSeries:")) item->setState(NSControlStateValueOff);
        return false;
    }
    if (action == QLatin1String("lockSeries:"))
    {
        item->setState(hasSeries && filled && m_vcTileContents[size_t(tile)].bLocked ? NSControlStateValueOn
                                                                                      : NSControlStateValueOff);
        return m_nActiveTile >= 0 && filled;
    }
    // Loading is tested before the general rule because it also makes sense on an empty tile; it
    // needs only an open series. The remaining actions of the table need a filled tile.
    if (action == QLatin1String("loadSeries:")) return hasSeries;
    if (ours) return filled;
    return NSViewFrames::validateMenuItem(item);
}

// ======== drawing ========

void NSViewSeries::onDrawPaneN1xN2()
{
    CDicomSeries* activeSeries = getDicomSeriesOfTile(m_nActiveTile);
    drawHeaderWithTitle(
        activeSeries
            ? LoadLocaleText(QStringLiteral("Series Window - %1")).arg(getPatientNameOfSeries(activeSeries))
            : LoadLocaleText(QStringLiteral("Series Window")));
    // The pointer position matters only for the highlight during a drag. It is rounded as in
    // performDragOperation, so 10.6 becomes 11 in both.
    const NSPoint pointer = m_bDragIsOn ? convertPoint_fromView(mouseLocationOutsideOfEventStream(), nullptr) : NSPoint();
    const NSPoint mouse(std::trunc(pointer.x() + 0.5), std::trunc(pointer.y() + 0.5));
    for (long i = 0; i < getTilesCount(); ++i)
    {
        const uint32_t t = uint32_t(i);
        CTile* tile = getTile(t);
        if (!tile) continue;
        const bool filled = size_t(i) < m_vcTileContents.size() && m_vcTileContents[size_t(i)].bFilled;
        CRect outline = tile->GetTileRect();
        if (m_bDragIsOn && StrictlyInside(outline, mouse))
            kYellow.set();
        else
        {
            outline.InflateRect(2, 2);
            // The active colour goes only to a filled tile and wins over the temporary mark when
            // both fall on the same tile.
            if (i == m_nActiveTile && filled)
                NSColor::magentaColor().set();
            else if (i == m_nTempActiveTile)
                kYellow.set();
            else
                kHeaderBlue.set();
        }
        FrameAt(outline);

        CDicomSeries* series = getDicomSeriesOfTile(t);
        if (!series) continue;
        const int frame = getShownFrameOfTile(t);
        // Guards the drawing below against a frame that the series doesn't have, such as -1 for no
        // active frame. The outline is already drawn by then, so the tile still shows its border.
        if (frame < 0 || (unsigned long)frame >= series->GetFrameCount()) continue;
        drawRulersOnTile(t);
        // Saving and restoring must stay paired. No path between them leaves the loop body, and an
        // early continue added here would break that.
        NSGraphicsContext::saveGraphicsState();
        const CRect dest = drawPictureOfTile_andFrame(t, frame);
        drawLocalizerLinesOnTile_andFrame_andDestRect(t, frame, dest);
        drawAllScoutLinesOnTile_andFrame_andDestRect(t, frame, dest);
        drawOverlaysOnTile_andFrame(t, frame);
        if (m_vcTileContents[size_t(i)].bLocked && imageLock)
        {
            const CRect inner = tile->GetInnerRect();
            // The lock picture sits in the upper right corner of the inner rectangle: with a right
            // edge at 500 and a picture 16 wide, it starts at x = 482.
            const NSRect at(inner.right - imageLock->pixelsWide() - 2, inner.top + 4, imageLock->pixelsWide(),
                            imageLock->pixelsHigh());
            imageLock->drawInRect_fromRect_operation_fraction_respectFlipped_hints(
                at, NSRect(), NSCompositingOperationSourceOver, 1.0, true, nullptr);
        }
        NSGraphicsContext::restoreGraphicsState();
    }
}

// Decides whether the active series can leave a line on the tile. The two must be different series
// of the same study with different orientations, since parallel planes have no line of
// intersection. The outputs are set even when the result is false and may then be null.
bool NSViewSeries::linePair(uint32_t tile, CDicomSeries*& active, CDicomSeries*& shown)
{
    DICOMDocument* doc = getDocument();
    DICOMSeries* wrapper = doc ? doc->getSeries() : nullptr;
    active = wrapper ? wrapper->getDICOMSeries() : nullptr;
    shown = getDicomSeriesOfTile(tile);
    return active && shown && active != shown && !active->HasTheSameOrientation(*shown) &&
           active->IsTheSameStudy(*shown);
}

namespace
{
// The file of a series' frame and the frame's index inside it (functional groups are per file frame).
CDicomFile* FrameFile(CDicomSeries& series, int frame, long& inFile)
{
    // A negative frame number, meaning no active frame, gives a null file and index 0. Callers
    // test the file before using the index.
    CDicomFrame* f = frame >= 0 ? series.GetFrame((unsigned long)frame) : nullptr;
    CDicomFile* file = f ? f->GetDicomFile() : nullptr;
    inFile = f ? std::max(f->GetFrameNumber(), 0) : 0;
    return file;
}
} // namespace

void NSViewSeries::drawLocalizerLinesOnTile_andFrame_andDestRect(uint32_t tile, int frame, const CRect& dest)
{
    CDicomSeries *A = nullptr, *T = nullptr;
    if (!m_bDrawCrossReferenceLines || !linePair(tile, A, T)) return;
    // The line is drawn on the image the tile shows: a locked tile's own frame, else its series' active
    // frame; it shows where the active image lies on that image.
    long inActive = 0, inTile = 0;
    CDicomFile* activeFile = FrameFile(*A, A->GetActiveFrame(), inActive);
    CDicomFile* tileFile = FrameFile(*T, frame, inTile);
    if (!activeFile || !tileFile) return;
    CPlaneGeometry geometry;
    NSPoint a, b;
    // The tile's plane goes in first and the active series' plane second, because the line is
    // wanted in the tile's picture. Nothing is drawn when either step fails.
    if (!geometry.SetPlanes(*tileFile, inTile, *activeFile, inActive) ||
        !planeLineOnTile_geometry(int(tile), geometry, a, b))
        return;
    const auto clamp = [&dest](const NSPoint& p)
    {
        // The ends are kept inside the picture: with edges at 100 and 300, an x of 340 becomes
        // 300. std::clamp requires the lower bound not to exceed the upper one, so std::max covers
        // an empty or reversed rectangle.
        return NSPoint(std::clamp(p.x(), double(dest.left), double(std::max(dest.left, dest.right))),
                       std::clamp(p.y(), double(dest.top), double(std::max(dest.top, dest.bottom))));
    };
    NSColor::colorWithCalibratedRed_green_blue_alpha(1, 1, 0, 1).setStroke();
    NSBezierPath::setDefaultLineWidth(2);
    NSBezierPath::strokeLineFromPoint_toPoint(clamp(a), clamp(b));
}

// Draws a line for each volume frame of the active series that has a file and meets the tile's
// plane, provided that the shell has the option switched on. The active frame's file is only
// checked for existence.
void NSViewSeries::drawAllScoutLinesOnTile_andFrame_andDestRect(uint32_t tile, int frame, const CRect&)
{
    ViewerDelegate* shell = ViewerDelegate::current();
    CDicomSeries *A = nullptr, *T = nullptr;
    if (!shell || !shell->getShowAllLocalizerLines() || !linePair(tile, A, T)) return;
    long inActive = 0, inTile = 0;
    CDicomFile* tileFile = FrameFile(*T, frame, inTile);
    if (!FrameFile(*A, A->GetActiveFrame(), inActive) || !tileFile) return;
    NSColor::colorWithCalibratedRed_green_blue_alpha(0, 0.5, 0, 1).set();
    NSBezierPath::setDefaultLineWidth(0.5);
    const unsigned long n = A->GetVolumeFrameCount();
    for (unsigned long i = 0; i < n; ++i)
    {
        CDicomFile* file = A->GetDicomFileFromFrame(i);
        if (!file) continue;
        CPlaneGeometry geometry;
        if (!geometry.SetPlanes(*tileFile, inTile, *file, -1)) return;
        NSPoint a, b;
        if (planeLineOnTile_geometry(int(tile), geometry, a, b)) NSBezierPath::strokeLineFromPoint_toPoint(a, b);
    }
}

// ======== drag and drop, mouse ========

NSDragOperation NSViewSeries::draggingEntered(NSDraggingInfo& info)
{
    // A drag is accepted if its source allows copying. The data itself is checked only at the
    // drop, in performDragOperation.
    if (!(info.draggingSourceOperationMask() & NSDragOperationCopy)) return NSDragOperationNone;
    m_bDragIsOn = true;
    setNeedsDisplay(true);
    return NSDragOperationCopy;
}

NSDragOperation NSViewSeries::draggingUpdated(NSDraggingInfo&)
{
    // A drag that draggingEntered refused stays refused. For an accepted one, each move redraws so
    // that the highlight follows the pointer.
    if (!m_bDragIsOn) return NSDragOperationNone;
    setNeedsDisplay(true);
    return NSDragOperationCopy;
}

void NSViewSeries::draggingExited(NSDraggingInfo*)
{
    m_bDragIsOn = false;
    setNeedsDisplay(true);
}

bool NSViewSeries::performDragOperation(NSDraggingInfo& info)
{
    // The flag is cleared before any check, so the highlight disappears even when the drop is
    // refused.
    m_bDragIsOn = false;
    setNeedsDisplay(true);
    unsigned long id = 0;
    // Only a plain decimal identifier of an open series is taken: "-1", signs or trailing text are not.
    if (!info.hasType(kSeriesDragType) || !parseSeriesIdentifier(info.dataForType(kSeriesDragType), id))
        return false;
    DICOMDocument* doc = getDocument();
    // The series may have been closed while the drag was under way; the lookup then gives null and
    // the drop is refused.
    DICOMSeries* series = doc ? doc->getSeriesOfID(id) : nullptr;
    if (!series) return false;
    const NSPoint at = info.draggingLocation();
    dropOnPoint_theSeries(NSPoint(std::trunc(at.x() + 0.5), std::trunc(at.y() + 0.5)), series);
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->onSeriesChanged(false);
    return true;
}

void NSViewSeries::mouseDown(NSEvent& event)
{
    const NSPoint at = convertPoint_fromView(event.locationInWindow(), nullptr);
    // Clicks in these two rectangles go straight to the base class and never change the active
    // tile.
    if (Holds(rectTiles, at) || Holds(rectClose, at))
    {
        NSViewFrames::mouseDown(event);
        return;
    }
    const long tile = tileAtPoint(at);
    if (tile >= 0 && tile != m_nActiveTile)
    {
        DICOMDocument* doc = getDocument();
        const bool filled = size_t(tile) < m_vcTileContents.size() && m_vcTileContents[size_t(tile)].bFilled;
        // Clicking an empty tile keeps the current active tile as long as the document has open
        // series. The change is made before the base class sees the click, so it already works
        // with the new tile.
        if (filled)
            makeActive(tile);
        else if (!doc || doc->getSeriesCount() == 0)
            makeActive(-1);
        setNeedsDisplay(true);
    }
    NSViewFrames::mouseDown(event);
}

void NSViewSeries::rightMouseDown(NSEvent& event)
{
    const NSPoint at = convertPoint_fromView(event.locationInWindow(), nullptr);
    const long tile = tileAtPoint(at);
    if (tile < 0) return;
    // sendSeriesToTile and loadSeries read this point later, so it must be set before the menu
    // opens.
    ptMenu = at;
    const bool filled = size_t(tile) < m_vcTileContents.size() && m_vcTileContents[size_t(tile)].bFilled;
    if (filled && tile != m_nActiveTile && getDicomSeriesOfTile(uint32_t(tile)))
    {
        makeActive(tile);
        setNeedsDisplay(true);
    }
    const uint32_t t = uint32_t(tile);
    // A click on a drawn element, or one during polygon or polyline work, gets the base class's
    // handling instead of the tile menu.
    const bool onElement = filled && (cursorInArrowPoint_Point(t, at) || cursorInDistancePoint_Point(t, at) ||
                                      cursorInAnglePoint_Point(t, at) || cursorInsideText_Point(t, at) ||
                                      cursorInsideAngle_Point(t, at) || cursorInsideArrow_Point(t, at) ||
                                      cursorInsideDistance_Point(t, at) || cursorInsideROITool_Point(t, at) != 0);
    if (onElement || bSelPolygon || (NSTool::getTool() == 33 && bPolyline))
    {
        NSViewFrames::rightMouseDown(event);
        return;
    }
    NSMenu menu(QStringLiteral("Contextual Menu"));
    NSInteger index = 0;
    // Appends an entry, or a separator when the title is null. The shared index keeps the entries
    // in the order of the calls.
    const auto add = [&](const char* title, const char* action)
    {
        if (!title)
            menu.insertItem(NSMenuItem::separatorItem(), index++);
        else
            menu.insertItemWithTitle(QString::fromUtf8(title), QString::fromLatin1(action), QString(), index++)
                ->setTarget(this);
    };
    add("Empty Tile", "emptyTile:");
    add("Empty All Tiles", "emptyAllTiles:");
    add("Send Series To Tile...", "sendSeriesToTile:");
    add(nullptr, nullptr);
    add("Load Series...", "loadSeries:");
    add("Close Series", "closeSeries:");
    add(nullptr, nullptr);
    add("Lock series at this frame", "lockSeries:");
    NSMenu::popUpContextMenu_withEvent_forView(&menu, event, this);
}

void NSViewSeries::mouseMoved(NSEvent& event)
{
    // During a drag only the highlight is refreshed, and the base class's handling of pointer
    // moves is left out.
    if (m_bDragIsOn)
    {
        setNeedsDisplay(true);
        return;
    }
    NSViewFrames::mouseMoved(event);
}
