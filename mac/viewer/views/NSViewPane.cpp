/*
 * Draws a vertical strip of the document's series and turns presses and drags on it into requests
 * to the shell. updateContents rebuilds the list of series IDs that drawing and hit tests share,
 * so it has to run after the document's series change. Item geometry is not stored: it is worked
 * out from the pane's width and the font's line height on demand, which keeps the painted boxes
 * and the mouse tests in step. Scrolling to a series goes through a pending target index, which
 * waits until the scroll view really holds this pane. The pane changes no series itself; closing,
 * loading and activating are left to the shell.
 */
#include "NSViewPane.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSViewFrames.h"
#include "ViewerDelegate.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace
{
// Shared by all panes. While it is set, mouseDragged hands it the drag data instead of starting a
// real drag.
std::function<void(NSDraggingPasteboard*)> g_dragHook;

// Null without a shell as well as without a document, so callers need a single test.
DICOMDocument* Document()
{
    ViewerDelegate* shell = ViewerDelegate::current();
    return shell ? shell->getDocument() : nullptr;
}

NSFont PaneFont()
{
    return NSFont::fontWithName_size(QStringLiteral("Geneva"), 10);
}

NSImage* TextIcon()
{
    return NSImage::imageNamed(QStringLiteral("text_icon"));
}

// What the item shows: the series' thumbnail, the padlock for a protected series none of whose files
// could be read, else the text icon of objects without pictures.
NSImage* PictureOf(DICOMSeries& wrapper)
{
    if (NSImage* thumbnail = wrapper.getThumbnail()) return thumbnail;
    if (wrapper.isProtectedWithoutFiles())
        if (NSImage* lock = NSImage::imageNamed(QStringLiteral("lock"))) return lock;
    return TextIcon();
}

// An exact, case-sensitive comparison, which is why DocumentKind trims its values first.
bool OneOf(const CStringA& text, std::initializer_list<std::string_view> values)
{
    for (std::string_view v : values)
        if (std::string_view(text.GetString()) == v) return true;
    return false;
}

// The kind of a file without a frame picture, from its SOP class or modality; empty when unknown.
NSString DocumentKind(CDicomSeries& series, CDicomFile& file)
{
    CStringA uid = file.GetSOPClassUID();
    uid.Trim();
    CStringA modality = file.GetModality();
    modality.Trim();
    // A view into the buffer of uid, so it is taken after the trim, and uid must not be modified
    // while u is in use.
    const std::string_view u(uid.GetString());
    if (u == "1.2.840.10008.5.1.4.1.1.8") return LoadLocaleText(QStringLiteral("Overlay Storage File"));
    if (u == "1.2.840.10008.5.1.4.1.1.88.40") return LoadLocaleText(QStringLiteral("Procedure Log Storage"));
    // The modality catches reports whose class is not listed. The procedure log is tested earlier,
    // so a file of that class keeps its own name even when its modality is SR.
    if (OneOf(uid, {"1.2.840.10008.5.1.4.1.1.88.11", "1.2.840.10008.5.1.4.1.1.88.22", "1.2.840.10008.5.1.4.1.1.88.33",
                    "1.2.840.10008.5.1.4.1.1.88.50", "1.2.840.10008.5.1.4.1.1.88.59", "1.2.840.10008.5.1.4.1.1.88.65",
                    "1.2.840.10008.5.1.4.1.1.88.67"}) ||
        modality == "SR")
    {
        // The count covers the whole series, not just the file passed in: one file gives the
        // singular text, three give the plural with 3.
        const unsigned long files = series.GetDicomFileCount();
        return files == 1 ? LoadLocaleText(QStringLiteral("Structured Report"))
                          : LoadLocaleFormat("Structured Reports (%d)", int(files));
    }
    if (OneOf(uid, {"1.2.840.10008.5.1.4.1.1.9", "1.2.840.10008.5.1.4.1.1.9.1.1", "1.2.840.10008.5.1.4.1.1.9.1.2",
                    "1.2.840.10008.5.1.4.1.1.9.1.3", "1.2.840.10008.5.1.4.1.1.9.2.1", "1.2.840.10008.5.1.4.1.1.9.3.1",
                    "1.2.840.10008.5.1.4.1.1.9.4.1"}))
        return LoadLocaleText(QStringLiteral("Waveform"));
    if (OneOf(uid, {"1.2.840.10008.5.1.4.1.1.11.1", "1.2.840.10008.5.1.4.1.1.11.2", "1.2.840.10008.5.1.4.1.1.11.3",
                    "1.2.840.10008.5.1.4.1.1.11.4"}))
        return LoadLocaleText(QStringLiteral("Presentation State"));
    if (OneOf(uid, {"1.2.840.10008.5.1.4.1.1.66", "1.2.840.10008.5.1.4.1.1.66.1", "1.2.840.10008.5.1.4.1.1.66.2",
                    "1.2.840.10008.5.1.4.1.1.66.3", "1.2.840.10008.5.1.4.1.1.66.4"}))
        return LoadLocaleText(QStringLiteral("Raw Data"));
    if (u == "1.2.840.10008.5.1.4.1.1.104.1") return LoadLocaleText(QStringLiteral("Encapsulated PDF"));
    if (u == "1.2.840.10008.5.1.4.1.1.481.3") return LoadLocaleText(QStringLiteral("RT Structure Set"));
    return QString();
}

// Left and top edges inside, right and bottom edges cut to whole points.
bool HoldsTruncated(const NSRect& r, const NSPoint& p)
{
    // A box reaching from 4 to 18.6 takes x = 17.9 but not x = 18.
    return p.x() >= r.left() && p.y() >= r.top() && p.x() < std::trunc(r.right()) && p.y() < std::trunc(r.bottom());
}

bool HoldsInclusive(const NSRect& r, const NSPoint& p)
{
    return p.x() >= r.left() && p.y() >= r.top() && p.x() <= r.right() && p.y() <= r.bottom();
}

void StrokeRect(const NSRect& r)
{
    NSBezierPath::strokeRect(r);
}
} // namespace

NSViewPane::NSViewPane(QWidget* parent) : NSView(parent) {}

// An empty function brings the real drags back, as mouseDragged tests the hook before calling it.
void NSViewPane::setDragHook(std::function<void(NSDraggingPasteboard*)> hook)
{
    g_dragHook = std::move(hook);
}

int NSViewPane::lineHeight() const
{
    return int(NSStringDrawing::sizeWithFont(QStringLiteral("X"), PaneFont()).height());
}

// A square as wide as the pane plus two text lines beneath it, for the patient name and the frame
// line. With a width of 120 and a line height of 13 an item is 146 high, so a change of width
// moves every item after the first.
double NSViewPane::itemHeight() const
{
    return double(width()) + 2.0 * lineHeight();
}

// Items hold IDs that are looked up again on each use, so the pane keeps no series pointer that
// could outlive its series. An index past the list gives null.
DICOMSeries* NSViewPane::seriesOfItem(unsigned long index) const
{
    DICOMDocument* doc = Document();
    return doc && index < m_vcSeries.size() ? doc->getSeriesOfID(m_vcSeries[index]) : nullptr;
}

void NSViewPane::updateContents(NSScrollView* scrollView)
{
    // Resizing the pane below reaches the resize hook, which rebuilds: once is enough.
    if (m_bRebuilding) return;
    // Every path from here on must reach the reset at the end; an early return in between would
    // block all later rebuilds.
    m_bRebuilding = true;
    DICOMDocument* doc = Document();
    const uint64_t n = doc ? doc->getSeriesCount() : 0;
    const uint64_t oldCount = m_nBuiltCount;
    m_nBuiltCount = n;
    m_vcSeries.clear();
    for (uint64_t i = 0; doc && i < doc->getSeriesCount(); ++i)
        if (DICOMSeries* series = doc->getSeries(i))
            if (series->getThumbnail() || TextIcon()) m_vcSeries.push_back(series->getSeriesID());
    // The pane is resized only when the count differs from that of the last build. Going from 2
    // series to 5 sets the target to index 2, the first of the new ones; a falling count sets no
    // target.
    if (oldCount != n && scrollView)
    {
        // The item height is truncated before multiplying, so the total is a whole number of equal
        // items: three of 146 give 438.
        const int total = int(n) * int(std::trunc(itemHeight()));
        setMinimumHeight(total);
        resize(width(), total);
        if (scrollView->widget() != this) scrollView->setWidget(this);
        // The first series opened comes into view: a single one at the end is shown, and a disc or a
        // folder opened at once starts at its first series rather than its last.
        if (n > oldCount) m_nScrollTarget = long(oldCount);
    }
    // Called even when the count is unchanged, since a target may still be pending from a call
    // made before the scroll view held this pane.
    applyScrollTarget(scrollView);
    setNeedsDisplay(true);
    update();
    m_bRebuilding = false;
}

// A null or unknown series sets no new target, but one that is already pending is still applied.
void NSViewPane::scrollToSeries(NSScrollView* scrollView, const DICOMSeries* series)
{
    DICOMDocument* doc = Document();
    for (uint64_t i = 0; series && doc && i < doc->getSeriesCount(); ++i)
        if (doc->getSeries(i) == series) m_nScrollTarget = long(i);
    applyScrollTarget(scrollView);
}

void NSViewPane::applyScrollTarget(NSScrollView* scrollView)
{
    // Returning here keeps the target for a later call; once past this test it is used up.
    if (m_nScrollTarget < 0 || !scrollView || scrollView->widget() != this) return;
    QScrollBar* bar = scrollView->verticalScrollBar();
    const int h = int(std::trunc(itemHeight()));
    const int top = int(m_nScrollTarget) * h;
    m_nScrollTarget = -1;
    // The item must lie wholly within the present height. Index 5 with items of 146 starts at 730
    // and needs a pane at least 876 high.
    if (!bar || h <= 0 || top + h > height()) return;
    const int visible = scrollView->viewport() ? scrollView->viewport()->height() : scrollView->height();
    // A hidden scroll view (the database page in front) hears of the pane's new height only once shown,
    // and would cut the scroll short: it is told now.
    if (bar->maximum() < height() - visible)
    {
        // The old value is saved rather than assumed: updateContents calls with the flag already
        // set, scrollToSeries with it clear. Setting it keeps the event below from starting a
        // rebuild.
        const bool rebuilding = std::exchange(m_bRebuilding, true);
        // QScrollArea watches its widget for resize events and then updates the range of its bars.
        // Old and new size are equal because only that notice is wanted.
        QResizeEvent resized(size(), size());
        QCoreApplication::sendEvent(this, &resized);
        m_bRebuilding = rebuilding;
    }
    // Scrolls no further than needed, and not at all if the item is in full view. With items of
    // 146, a viewport of 400 and the bar at 0, index 3 spans 438 to 584, so the bar goes to 184
    // and the item ends at the lower edge. In a viewport of 100 the minimum picks 438 over 484,
    // showing the top of an item too tall to fit.
    if (top < bar->value())
        bar->setValue(top);
    else if (top + h > bar->value() + visible)
        bar->setValue(std::min(top, top + h - visible));
}

void NSViewPane::scrollWheel(NSEvent& event)
{
    // The pane has no use of its own for the wheel: it scrolls the strip, as the enclosing scroll view
    // does with the wheel over its document view.
    QWidget* w = parentWidget();
    while (w && !qobject_cast<QScrollArea*>(w))
        w = w->parentWidget();
    // The loop ends only at a QScrollArea or at null, which makes the static cast valid.
    auto* area = static_cast<QScrollArea*>(w);
    if (!area || !area->verticalScrollBar()) return;
    const int step = std::max(lineHeight(), 1) * QApplication::wheelScrollLines();
    QScrollBar* bar = area->verticalScrollBar();
    // A positive delta moves towards the start. With a line height of 13 and three lines per
    // notch, a delta of 1 moves the bar by 39; Qt keeps the value within the bar's range.
    bar->setValue(bar->value() - int(std::lround(event.deltaY() * step)));
}

void NSViewPane::scrollToStart(NSScrollView* scrollView)
{
    if (!scrollView) return;
    if (scrollView->verticalScrollBar()) scrollView->verticalScrollBar()->setValue(0);
    if (scrollView->horizontalScrollBar()) scrollView->horizontalScrollBar()->setValue(0);
}

void NSViewPane::scrollToEnd(NSScrollView* scrollView)
{
    DICOMDocument* doc = Document();
    // A null scroll view also comes this way, and scrollToStart returns on it.
    if (!scrollView || !doc || doc->getSeriesCount() <= 1)
    {
        scrollToStart(scrollView);
        return;
    }
    // Asks for the top of the last item, for example 438 for four items of 146; the bar cuts this
    // to its maximum when less than a viewport remains below.
    if (scrollView->verticalScrollBar())
        scrollView->verticalScrollBar()->setValue(int(std::trunc(double(doc->getSeriesCount() - 1) * itemHeight())));
}

int NSViewPane::getSeriesOnPoint(const NSPoint& point) const
{
    const double h = itemHeight();
    // A pane of width 0 (and no font) has items of no height: no point lies on any.
    if (h <= 0 || point.y() < 0) return -1;
    // Only y counts: with items of 146, y = 300 gives index 2. The range is tested as a double,
    // before the cast, so a huge y cannot overflow the int.
    const double index = std::trunc(point.y() / h);
    return index < double(m_vcSeries.size()) ? int(index) : -1;
}

NSString NSViewPane::tileTextOfItem(unsigned long index) const
{
    ViewerDelegate* shell = ViewerDelegate::current();
    DICOMSeries* series = seriesOfItem(index);
    const int tile = shell && series ? shell->getSeriesTile(series) : -1;
    if (tile < 0)
    {
        // The character lies outside the 16-bit range of a QChar, hence the conversion from UCS-4.
        const char32_t none = U'\U00010323';
        return QString::fromUcs4(&none, 1);
    }
    // Tiles count from 0 in the code and from 1 on screen.
    return QString::asprintf("%d", tile + 1);
}

NSRect NSViewPane::getLoadBoxRect(unsigned long index) const
{
    const double y = std::trunc(double(index) * itemHeight());
    // The box is as wide as its text plus 8, so it changes with the tile number and must be
    // computed anew after a series moves to another tile.
    const NSSize text = NSStringDrawing::sizeWithFont(tileTextOfItem(index), PaneFont());
    return NSRect(4, y + 4, text.width() + 8, text.height());
}

NSRect NSViewPane::getCloseBoxRect(unsigned long index) const
{
    const double y = std::trunc(double(index) * itemHeight());
    const NSSize x = NSStringDrawing::sizeWithFont(QStringLiteral("X"), PaneFont());
    const double W = width();
    // Right-aligned, 4 points from the edge. In a pane 120 wide with an X of 7, the box is 16 wide
    // and spans 100 to 116.
    return NSRect(W - 4 - (2 * x.width() + 2), y + 4, 2 * x.width() + 2, x.height());
}

int NSViewPane::cursorInLoadBox(const NSPoint& point) const
{
    for (unsigned long i = 0; i < m_vcSeries.size(); ++i)
        if (HoldsTruncated(getLoadBoxRect(i), point)) return int(i);
    return -1;
}

int NSViewPane::cursorInCloseBox(const NSPoint& point) const
{
    for (unsigned long i = 0; i < m_vcSeries.size(); ++i)
        if (HoldsInclusive(getCloseBoxRect(i), point)) return int(i);
    return -1;
}

NSRect NSViewPane::pictureRectOfItem(unsigned long index) const
{
    // The picture keeps clear of the date line above it and the description line below it, centred
    // in the width left.
    const double y = std::trunc(double(index) * itemHeight());
    const double W = width();
    const int m = lineHeight();
    // At width 120 and line height 13 the side is 86. The picture then spans 17 to 103 below the
    // item's top, between the date line ending at 17 and the description starting at 107. The
    // lower bound of 0 covers panes too narrow for any picture.
    const double side = std::max(0.0, W - 2.0 * m - 8);
    return NSRect(std::trunc((W - side) / 2), y + 4 + m, side, side);
}

NSString NSViewPane::frameLineOfItem(unsigned long index) const
{
    DICOMSeries* wrapper = seriesOfItem(index);
    CDicomSeries* series = wrapper ? wrapper->getDICOMSeries() : nullptr;
    if (!series) return QString();
    CDicomFrame* frame = series->GetFrame();
    if (frame && frame->GetImage())
    {
        const size_t count = wrapper->getFrameCount();
        return count == 1 ? LoadLocaleFormat("(%zu Frame)", count) : LoadLocaleFormat("(%zu Frames)", count);
    }
    // Reached only when the series has no frame with an image, so the line names the kind of
    // document instead of counting frames.
    CDicomFile* file = series->GetDicomFile();
    if (!file && wrapper->isProtectedWithoutFiles())
        return LoadLocaleText(QStringLiteral("Password protected"));
    return file ? DocumentKind(*series, *file) : QString();
}

void NSViewPane::drawRect(const NSRect&)
{
    NSColor::darkGrayColor().setFill();
    NSRectFill(bounds());
    if (m_vcSeries.empty()) return;
    ViewerDelegate* shell = ViewerDelegate::current();
    const double W = width();
    const int m = lineHeight();
    const double h = itemHeight();
    const NSFont font = PaneFont();
    for (unsigned long i = 0; i < m_vcSeries.size(); ++i)
    {
        DICOMSeries* wrapper = seriesOfItem(i);
        CDicomSeries* series = wrapper ? wrapper->getDICOMSeries() : nullptr;
        // A skipped item leaves its slot empty, because y comes from the index; the items below it
        // stay where the hit tests expect them.
        if (!series || (!series->GetDicomFile(0) && !wrapper->isProtectedWithoutFiles())) continue;
        NSImage* picture = PictureOf(*wrapper);
        if (!picture) continue;
        const double y = std::trunc(double(i) * h);
        const int tile = shell ? shell->getSeriesTile(wrapper) : -1;
        const bool active = shell && shell->isTheActiveSeries(wrapper);
        // Background, middle frame, outer frame: in no tile, active in a tile, in a tile.
        const auto rgb = [](double r, double g, double b) { return NSColor::colorWithCalibratedRed_green_blue_alpha(r, g, b, 1); };
        const NSColor background = tile < 0 ? rgb(1, 1, 0.85) : active ? rgb(0.75, 0.75, 1) : rgb(0.55, 0.75, 1);
        const NSColor middle = tile < 0 ? rgb(0.6, 0.6, 0) : active ? NSColor::magentaColor() : rgb(0, 0, 1);
        const NSColor outer = tile < 0 ? rgb(1, 1, 0) : active ? rgb(1, 0.5, 1) : rgb(0, 1, 1);
        background.setFill();
        // The three rectangles nest one point apart: the outer frame fills the item, the middle
        // one lies 1 point inside it and the background 2 points inside.
        NSRectFill(NSRect(2, y + 2, W - 4, W - 4 + 2 * m));
        middle.setStroke();
        StrokeRect(NSRect(1, y + 1, W - 2, W - 2 + 2 * m));
        outer.setStroke();
        StrokeRect(NSRect(0, y, W, W + 2 * m));
        picture->drawInRect_fromRect_operation_fraction_respectFlipped_hints(
            pictureRectOfItem(i), NSRect(), NSCompositingOperationCopy, 1.0, true, nullptr);

        NSStringAttributes texts;
        texts.font = font;
        texts.centred = true;
        texts.foregroundColor = colorAnnotation;
        NSStringDrawing::drawInRect_withAttributes(wrapper->getSeriesDate(), NSRect(3, y + 4, W - 6, m), texts);
        NSStringDrawing::drawInRect_withAttributes(wrapper->getSeriesDescription(), NSRect(3, y + W - m, W - 6, m),
                                                   texts);
        texts.foregroundColor = NSColor::blackColor();
        NSStringDrawing::drawInRect_withAttributes(
            NSUtilities::adjustString_forWidth_withAttributes(wrapper->getPatientName(), W - 6, font),
            NSRect(3, y + W, W - 6, m), texts);
        NSStringDrawing::drawInRect_withAttributes(frameLineOfItem(i), NSRect(3, y + W + m, W - 6, m), texts);

        // The boxes are painted after the texts because they share the top line with the centred
        // date, and must stay readable where a narrow pane makes them overlap.
        const NSRect close = getCloseBoxRect(i);
        NSColor::blackColor().setFill();
        NSRectFill(close);
        NSColor::redColor().setStroke();
        StrokeRect(close);
        texts.foregroundColor = NSColor::redColor();
        NSStringDrawing::drawInRect_withAttributes(QStringLiteral("X"), close, texts);

        const NSRect load = getLoadBoxRect(i);
        NSColor::blackColor().setFill();
        NSRectFill(load);
        NSColor::colorWithCalibratedRed_green_blue_alpha(0, 1, 1, 1).setStroke();
        StrokeRect(load);
        texts.foregroundColor = NSColor::colorWithCalibratedRed_green_blue_alpha(0, 1, 1, 1);
        NSStringDrawing::drawInRect_withAttributes(tileTextOfItem(i), load, texts);
    }
}

void NSViewPane::mouseDown(NSEvent& event)
{
    ViewerDelegate* shell = ViewerDelegate::current();
    if (!shell) return;
    const NSPoint at = convertPoint_fromView(event.locationInWindow(), nullptr);
    // A double click arrives as a press with count 1 followed by one with count 2, so the item is
    // activated first and loaded after.
    if (event.clickCount() < 2)
    {
        // The boxes lie inside the item, so they are tested before it; otherwise a press on a box
        // would merely activate the series.
        if (const int close = cursorInCloseBox(at); close >= 0)
        {
            if (DICOMSeries* series = seriesOfItem(static_cast<unsigned long>(close))) shell->closeSeries(series);
        }
        else if (const int load = cursorInLoadBox(at); load >= 0)
        {
            if (DICOMSeries* series = seriesOfItem(static_cast<unsigned long>(load))) shell->changeSeriesLoadState(series);
        }
        else if (const int item = getSeriesOnPoint(at); item >= 0)
        {
            if (DICOMSeries* series = seriesOfItem(static_cast<unsigned long>(item))) shell->activateSeries(series);
        }
        return;
    }
    if (const int item = getSeriesOnPoint(at); item >= 0)
        if (DICOMSeries* series = seriesOfItem(static_cast<unsigned long>(item))) shell->loadSeries(series);
}

// Null for an index of -1, a series that is gone or one without a thumbnail; items showing the
// padlock or text icon therefore cannot be dragged. The pasteboard is newly allocated on each call
// and the pane keeps no pointer to it.
NSDraggingPasteboard* NSViewPane::dragDataOfItem(int index) const
{
    DICOMSeries* series = index >= 0 ? seriesOfItem(static_cast<unsigned long>(index)) : nullptr;
    if (!series || !series->getThumbnail()) return nullptr;
    auto* data = new NSDraggingPasteboard();
    const unsigned long id = series->getSeriesID();
    // The lambda captures the ID by value, not the series, because it may run long after this
    // method has returned. The ID travels as decimal text: 42 becomes the two characters 42.
    data->setDataProviderForType(NSViewFrames::kSeriesDragType,
                                 [id] { return QByteArray::number(qulonglong(id)); });
    return data;
}

void NSViewPane::mouseDragged(NSEvent& event)
{
    const NSPoint at = convertPoint_fromView(event.locationInWindow(), nullptr);
    // Movement over a box starts no drag, so a slightly unsteady click on one stays a click.
    if (cursorInCloseBox(at) >= 0 || cursorInLoadBox(at) >= 0) return;
    // Becomes -1 below the last item, for which dragDataOfItem returns null and no drag begins.
    nDragSeries = getSeriesOnPoint(at);
    NSDraggingPasteboard* data = dragDataOfItem(nDragSeries);
    if (!data) return;
    if (g_dragHook)
    {
        g_dragHook(data);
        return;
    }
    NSDragging::beginDraggingFrom(this, data, NSDragOperationCopy);
}

void NSViewPane::viewDidEndLiveResize()
{
    NSView::viewDidEndLiveResize();
    // The item height follows the new width; a scroll that waited for the new height happens now.
    ViewerDelegate* shell = ViewerDelegate::current();
    if (shell) updateContents(shell->getThumbnailView());
}
