/*
 * Turns Qt's widget events into calls on the handlers that views override, and converts between
 * Qt's downward y axis and the upward one used for window points. Mouse, wheel and key input
 * becomes an NSEvent that dispatchEvent routes by type. Painting goes through displayInCanvas,
 * which sets up the graphics context before drawRect. Drags take their own path: registered types
 * filter them, draggingEntered chooses the operation, and on a drop prepareForDragOperation
 * decides whether performDragOperation runs.
 */
#include "NSView.h"

#include "ModifierFlags.h"
#include <algorithm>

#include "ITextMeasurer.h"
#include "NSGraphicsContext.h"
#include "NSMenu.h"
#include "QPainterCanvas.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace
{
// A pointer position in window coordinates that replaces the real cursor for all views while it is
// set.
std::optional<NSPoint> g_pointer;

// Keys that type nothing arrive as the function-key characters views compare with, as they do on the
// platform whose interfaces these views follow.
QString CharactersOf(const QKeyEvent& event)
{
    char16_t c = 0;
    switch (event.key())
    {
    case Qt::Key_Up:
        c = NSUpArrowFunctionKey;
        break;
    case Qt::Key_Down:
        c = NSDownArrowFunctionKey;
        break;
    case Qt::Key_Left:
        c = NSLeftArrowFunctionKey;
        break;
    case Qt::Key_Right:
        c = NSRightArrowFunctionKey;
        break;
    case Qt::Key_Home:
        c = NSHomeFunctionKey;
        break;
    case Qt::Key_End:
        c = NSEndFunctionKey;
        break;
    case Qt::Key_PageUp:
        c = NSPageUpFunctionKey;
        break;
    case Qt::Key_PageDown:
        c = NSPageDownFunctionKey;
        break;
    default:
        return event.text();
    }
    return QString(QChar(c));
}

// Buttons beyond the middle one share the number 3; sendMouseButton sends both 2 and 3 as "other"
// events.
NSInteger ButtonOf(Qt::MouseButton b)
{
    switch (b)
    {
    case Qt::LeftButton:
        return 0;
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        return 3;
    }
}
} // namespace

NSView::NSView(QWidget* parent) : QWidget(parent) {}

NSView::~NSView() = default;

void NSView::drawRect(const NSRect&) {}

// Passing false clears the mark but does not cancel an update Qt has already queued.
void NSView::setNeedsDisplay(bool flag)
{
    m_needsDisplay = flag;
    if (flag) update();
}

// Draws into whatever canvas it is given, so it also works outside a paint event.
void NSView::displayInCanvas(ICanvas& canvas, QPainter* painter)
{
    NSGraphicsContext context(canvas, painter);
    // The scope is declared after the context and so ends before it; both last until drawRect has
    // returned.
    NSGraphicsContextScope scope(context);
    // Views that are not flipped draw with y growing upward from the bottom edge: in a view 100
    // high, y 10 lands 90 below the top.
    if (!isFlipped())
    {
        NSAffineTransform t;
        t.translateXBy_yBy(0, height());
        t.scaleXBy_yBy(1, -1);
        context.setTransform(t);
    }
    // Cleared before drawing, so a setNeedsDisplay(true) made inside drawRect is not wiped out.
    m_needsDisplay = false;
    drawRect(bounds());
}

void NSView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The measurer is dereferenced here, so one must exist before the first paint.
    QPainterCanvas canvas(painter, *GetTextMeasurer());
    displayInCanvas(canvas, &painter);
}

// Runs the handler before returning. The callers here pass an event that lives on their stack, so
// a handler must not keep its address. A type without a case is dropped.
void NSView::dispatchEvent(NSEvent& e)
{
    switch (e.type())
    {
    case NSEventTypeLeftMouseDown:
        mouseDown(e);
        break;
    case NSEventTypeLeftMouseUp:
        mouseUp(e);
        break;
    case NSEventTypeLeftMouseDragged:
        mouseDragged(e);
        break;
    case NSEventTypeMouseMoved:
        mouseMoved(e);
        break;
    case NSEventTypeMouseEntered:
        mouseEntered(e);
        break;
    case NSEventTypeMouseExited:
        mouseExited(e);
        break;
    case NSEventTypeRightMouseDown:
        rightMouseDown(e);
        break;
    case NSEventTypeRightMouseUp:
        rightMouseUp(e);
        break;
    case NSEventTypeRightMouseDragged:
        rightMouseDragged(e);
        break;
    case NSEventTypeOtherMouseDown:
        otherMouseDown(e);
        break;
    case NSEventTypeOtherMouseUp:
        otherMouseUp(e);
        break;
    case NSEventTypeOtherMouseDragged:
        otherMouseDragged(e);
        break;
    case NSEventTypeScrollWheel:
        scrollWheel(e);
        break;
    case NSEventTypeKeyDown:
        keyDown(e);
        break;
    case NSEventTypeKeyUp:
        keyUp(e);
        break;
    case NSEventTypeFlagsChanged:
        flagsChanged(e);
        break;
    }
}

// A view ignores the events it does not handle.
void NSView::mouseDown(NSEvent&) {}
void NSView::mouseUp(NSEvent&) {}
void NSView::mouseDragged(NSEvent&) {}
void NSView::mouseMoved(NSEvent&) {}
void NSView::mouseEntered(NSEvent&) {}
void NSView::mouseExited(NSEvent&) {}
void NSView::rightMouseDown(NSEvent&) {}
void NSView::rightMouseUp(NSEvent&) {}
void NSView::rightMouseDragged(NSEvent&) {}
void NSView::otherMouseDown(NSEvent&) {}
void NSView::otherMouseUp(NSEvent&) {}
void NSView::otherMouseDragged(NSEvent&) {}
void NSView::scrollWheel(NSEvent&) {}
void NSView::keyDown(NSEvent&) {}
void NSView::keyUp(NSEvent&) {}
void NSView::flagsChanged(NSEvent&) {}

// Takes a point in Qt's widget coordinates, whatever isFlipped says, and measures y from the
// window's bottom. In a window 400 high, local y 20 in a view placed 50 below the top is 70 from
// the top, so the result is 330.
NSPoint NSView::windowPointOf(const QPointF& local) const
{
    const QWidget* w = window();
    const QPointF inWindow = mapTo(w, local);
    return NSPoint(inWindow.x(), w->height() - inWindow.y());
}

// Goes by way of window coordinates, so both views must be in the same window; a null view means
// the point is already in them. Window y 330 in a window 400 high is 70 from the top; a view
// placed at 50 gets local y 20, or 80 if it is unflipped and 100 high.
NSPoint NSView::convertPoint_fromView(const NSPoint& point, const NSView* view) const
{
    const NSPoint inWindow = view ? view->convertPointToWindow(point) : point;
    const QWidget* w = window();
    const QPointF local = mapFrom(w, QPointF(inWindow.x(), w->height() - inWindow.y()));
    // Cast away const: isFlipped is a query the subclasses answer without changing anything.
    return const_cast<NSView*>(this)->isFlipped() ? local : NSPoint(local.x(), height() - local.y());
}

// The reverse trip: y 80 in an unflipped view 100 high becomes 20 from its top before
// windowPointOf measures it from the window's bottom.
NSPoint NSView::convertPointToWindow(const NSPoint& point) const
{
    const bool flipped = const_cast<NSView*>(this)->isFlipped();
    return windowPointOf(flipped ? point : QPointF(point.x(), height() - point.y()));
}

// Asks for the cursor's position at the time of the call, which may be later than that of the
// event being handled.
NSPoint NSView::mouseLocationOutsideOfEventStream() const
{
    if (g_pointer) return *g_pointer;
    return windowPointOf(mapFromGlobal(QCursor::pos().toPointF()));
}

void NSView::setPointerLocationForTesting(std::optional<NSPoint> windowPoint)
{
    g_pointer = windowPoint;
}

// The view takes ownership, so the area must come from new and be added only once; a second add
// would give it two owners. Null is ignored.
void NSView::addTrackingArea(NSTrackingArea* area)
{
    if (!area) return;
    m_trackingAreas.emplace_back(area);
    updateMouseTracking();
}

// Finds the area by address and drops the view's hold on it, so the caller must not use the
// pointer afterwards. An area the view does not hold changes nothing.
void NSView::removeTrackingArea(NSTrackingArea* area)
{
    std::erase_if(m_trackingAreas, [area](const auto& held) { return held.get() == area; });
    updateMouseTracking();
}

std::vector<NSTrackingArea*> NSView::trackingAreas() const
{
    std::vector<NSTrackingArea*> areas;
    for (const auto& a : m_trackingAreas)
        areas.push_back(a.get());
    return areas;
}

// Qt sends moves without a pressed button only while mouse tracking is on; drags arrive either
// way. The setting is recomputed from the areas held, so it overrides a direct setMouseTracking
// call at the next add or remove.
void NSView::updateMouseTracking()
{
    bool moves = false;
    for (const auto& a : m_trackingAreas)
        moves = moves || (a->options() & NSTrackingMouseMoved);
    setMouseTracking(moves);
}

void NSView::sendMouseButton(QMouseEvent* event, bool down, NSInteger clicks)
{
    const NSInteger button = ButtonOf(event->button());
    const NSEventType type = button == 0   ? (down ? NSEventTypeLeftMouseDown : NSEventTypeLeftMouseUp)
                             : button == 1 ? (down ? NSEventTypeRightMouseDown : NSEventTypeRightMouseUp)
                                           : (down ? NSEventTypeOtherMouseDown : NSEventTypeOtherMouseUp);
    NSEvent e = NSEvent::mouseEvent(type, windowPointOf(event->position()), button, clicks,
                                    ModifierFlagsOf(event->modifiers()));
    dispatchEvent(e);
}

void NSView::mousePressEvent(QMouseEvent* event)
{
    sendMouseButton(event, true, 1);
}

// Qt sends this in place of the second press, so a double click arrives as down with count 1, up,
// down with count 2, up. The releases carry count 1, so handlers should look for the 2 in
// mouseDown.
void NSView::mouseDoubleClickEvent(QMouseEvent* event)
{
    sendMouseButton(event, true, 2);
}

void NSView::mouseReleaseEvent(QMouseEvent* event)
{
    sendMouseButton(event, false, 1);
}

void NSView::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no button of its own, so the held ones decide. Left wins over right, and
    // right over the rest: with left and right both down, the move is a left drag.
    const Qt::MouseButtons held = event->buttons();
    NSEventType type = NSEventTypeMouseMoved;
    NSInteger button = 0;
    if (held & Qt::LeftButton)
        type = NSEventTypeLeftMouseDragged;
    else if (held & Qt::RightButton)
        type = NSEventTypeRightMouseDragged, button = 1;
    else if (held != Qt::NoButton)
        type = NSEventTypeOtherMouseDragged, button = 2;
    const NSPoint at = windowPointOf(event->position());
    if (type == NSEventTypeMouseMoved)
    {
        // Tracking rectangles are in the view's own coordinates, so the window point is converted
        // back before the test.
        const NSPoint local = convertPoint_fromView(at, nullptr);
        bool tracked = false;
        for (const auto& a : m_trackingAreas)
            tracked = tracked || ((a->options() & NSTrackingMouseMoved) && a->covers(local, bounds()));
        // Plain moves are dropped unless an area that asked for them covers the point. Drags skip
        // this test, so they keep arriving after the pointer leaves the areas or the view.
        if (!tracked) return;
    }
    NSEvent e = NSEvent::mouseEvent(type, at, button, 1, ModifierFlagsOf(event->modifiers()));
    dispatchEvent(e);
}

void NSView::wheelEvent(QWheelEvent* event)
{
    // Qt counts 120 units for one notch of an ordinary wheel, so a notch becomes 1.0 and a finer
    // step of 30 becomes 0.25.
    const QPoint steps = event->angleDelta();
    NSEvent e = NSEvent::scrollEvent(windowPointOf(event->position()), steps.x() / 120.0, steps.y() / 120.0,
                                     ModifierFlagsOf(event->modifiers()));
    dispatchEvent(e);
}

// Pressing and releasing a modifier key both end in flagsChanged, which has to tell them apart by
// the flags.
void NSView::sendKey(QKeyEvent* event, NSEventType type)
{
    const int key = event->key();
    // The modifier keys alone change the flags; they type nothing.
    const bool modifier =
        key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
    NSEvent e =
        NSEvent::keyEvent(modifier ? NSEventTypeFlagsChanged : type, CharactersOf(*event),
                          (unsigned short)event->nativeScanCode(), ModifierFlagsOf(event->modifiers()));
    dispatchEvent(e);
}

// Qt's base handler is not called, so the key event stays accepted and does not pass on to the
// parent widget.
void NSView::keyPressEvent(QKeyEvent* event)
{
    sendKey(event, NSEventTypeKeyDown);
}

void NSView::keyReleaseEvent(QKeyEvent* event)
{
    sendKey(event, NSEventTypeKeyUp);
}

// Each resize counts as a complete live resize, so both hooks run every time, and the widget
// already has its new size when the first is called.
void NSView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    viewWillStartLiveResize();
    viewDidEndLiveResize();
}

// ---- dragging destination ----

namespace
{
NSDragOperation MaskOf(Qt::DropActions actions)
{
    NSDragOperation mask = NSDragOperationNone;
    if (actions & Qt::CopyAction) mask |= NSDragOperationCopy;
    if (actions & Qt::MoveAction) mask |= NSDragOperationMove;
    if (actions & Qt::LinkAction) mask |= NSDragOperationLink;
    return mask;
}

// A mask may hold several operations but Qt takes one: copy is preferred, then move, then link.
// Copy and move together give copy; an empty mask refuses the drag.
Qt::DropAction ActionOf(NSDragOperation operation)
{
    if (operation & NSDragOperationCopy) return Qt::CopyAction;
    if (operation & NSDragOperationMove) return Qt::MoveAction;
    if (operation & NSDragOperationLink) return Qt::LinkAction;
    return Qt::IgnoreAction;
}
} // namespace

// Adds to the types of earlier calls and skips duplicates. Qt delivers drags to the view only once
// it accepts drops, so a view that registers nothing gets none.
void NSView::registerForDraggedTypes(const QStringList& types)
{
    for (const QString& type : types)
        if (!m_draggedTypes.contains(type)) m_draggedTypes << type;
    setAcceptDrops(!m_draggedTypes.isEmpty());
}

// Refuses by default, so a view that registers types must also override this to receive drops.
NSDragOperation NSView::draggingEntered(NSDraggingInfo&)
{
    return NSDragOperationNone;
}

void NSView::draggingExited(NSDraggingInfo*) {}

bool NSView::prepareForDragOperation(NSDraggingInfo&)
{
    return false;
}

bool NSView::performDragOperation(NSDraggingInfo&)
{
    return false;
}

void NSView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // One registered type among the offered formats is enough. Without a match the view's
    // draggingEntered is not called.
    const bool known = std::any_of(m_draggedTypes.begin(), m_draggedTypes.end(),
                                   [&](const QString& type) { return data && data->hasFormat(NSDraggingMimeType(type)); });
    if (!known)
    {
        event->ignore();
        return;
    }
    const QPointF p = event->position();
    // The drag point is in the view's own coordinates, not the window's: Qt's y 20 in an unflipped
    // view 100 high is passed as 80.
    NSDraggingInfo info(data, MaskOf(event->possibleActions()),
                        NSPoint(p.x(), isFlipped() ? p.y() : height() - p.y()));
    const Qt::DropAction action = ActionOf(draggingEntered(info));
    if (action == Qt::IgnoreAction)
    {
        event->ignore();
        return;
    }
    // Tells the drag source the operation the view chose, which may differ from the one Qt
    // proposed.
    event->setDropAction(action);
    event->accept();
}

void NSView::dragLeaveEvent(QDragLeaveEvent*)
{
    // Qt's leave event carries no data or position, so overrides get null here and must not
    // dereference it.
    draggingExited(nullptr);
}

void NSView::dropEvent(QDropEvent* event)
{
    const QPointF p = event->position();
    // Built afresh, since the info made on entering lived only during that call; a view must keep
    // for itself what it needs from there.
    NSDraggingInfo info(event->mimeData(), MaskOf(event->possibleActions()),
                        NSPoint(p.x(), isFlipped() ? p.y() : height() - p.y()));
    // performDragOperation runs only if the preparation agreed, and the source is told of success
    // only if both returned true.
    if (prepareForDragOperation(info) && performDragOperation(info))
        event->acceptProposedAction();
    else
        event->ignore();
}
