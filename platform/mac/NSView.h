// A view that draws itself through the graphics context and receives mouse, wheel and key events as
// NSEvents, over a QWidget. A flipped view counts y downwards from its top edge; the others upwards
// from the bottom. Tests run the drawing pass into a canvas of their own (a recording one).
#pragma once

#include "MacTypes.h"
#include "NSDragging.h"
#include "NSEvent.h"
#include "NSTrackingArea.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class ICanvas;
class QPainter;

class NSView : public QWidget
{
  public:
    explicit NSView(QWidget* parent = nullptr);
    ~NSView() override;

    virtual bool isFlipped() { return false; }
    virtual bool acceptsFirstResponder() { return false; }
    virtual bool acceptsMouseMovedEvents() { return false; }

    NSRect bounds() const { return NSRect(0, 0, width(), height()); }
    NSRect frame() const { return NSRect(x(), y(), width(), height()); }

    // The drawing pass; the dirty rectangle is the whole bounds here.
    virtual void drawRect(const NSRect& dirtyRect);
    void setNeedsDisplay(bool flag);
    bool needsDisplay() const { return m_needsDisplay; }
    // Runs the drawing pass into the canvas now, with the canvas's painter when it has one.
    void displayInCanvas(ICanvas& canvas, QPainter* painter = nullptr);

    virtual void mouseDown(NSEvent& event);
    virtual void mouseUp(NSEvent& event);
    virtual void mouseDragged(NSEvent& event);
    virtual void mouseMoved(NSEvent& event);
    virtual void mouseEntered(NSEvent& event);
    virtual void mouseExited(NSEvent& event);
    virtual void rightMouseDown(NSEvent& event);
    virtual void rightMouseUp(NSEvent& event);
    virtual void rightMouseDragged(NSEvent& event);
    virtual void otherMouseDown(NSEvent& event);
    virtual void otherMouseUp(NSEvent& event);
    virtual void otherMouseDragged(NSEvent& event);
    virtual void scrollWheel(NSEvent& event);
    virtual void keyDown(NSEvent& event);
    virtual void keyUp(NSEvent& event);
    virtual void flagsChanged(NSEvent& event);
    // Sends the event to the handler of its kind.
    void dispatchEvent(NSEvent& event);

    // Qt resizes in one step: every resize is a live resize that starts and ends at once.
    virtual void viewWillStartLiveResize() { m_inLiveResize = true; }
    virtual void viewDidEndLiveResize() { m_inLiveResize = false; }
    bool inLiveResize() const { return m_inLiveResize; }

    // The view owns the areas it is given.
    void addTrackingArea(NSTrackingArea* area);
    void removeTrackingArea(NSTrackingArea* area);
    std::vector<NSTrackingArea*> trackingAreas() const;

    // A point of the window (null view; origin at its lower-left corner) or of another view in this
    // view's coordinates.
    NSPoint convertPoint_fromView(const NSPoint& point, const NSView* view) const;
    // A view point in window coordinates.
    NSPoint convertPointToWindow(const NSPoint& point) const;
    // The pointer in window coordinates, as the window reports it outside the event stream; tests
    // place it with setPointerLocationForTesting (nullopt gives the real pointer back).
    NSPoint mouseLocationOutsideOfEventStream() const;
    static void setPointerLocationForTesting(std::optional<NSPoint> windowPoint);

    // Drops of these pasteboard types reach the four handlers below; other drags are not accepted.
    void registerForDraggedTypes(const QStringList& types);
    const QStringList& registeredDraggedTypes() const { return m_draggedTypes; }
    virtual NSDragOperation draggingEntered(NSDraggingInfo& info);
    virtual void draggingExited(NSDraggingInfo* info);
    virtual bool prepareForDragOperation(NSDraggingInfo& info);
    virtual bool performDragOperation(NSDraggingInfo& info);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    NSPoint windowPointOf(const QPointF& local) const;
    void sendMouseButton(QMouseEvent* event, bool down, NSInteger clicks);
    void sendKey(QKeyEvent* event, NSEventType type);
    void updateMouseTracking();

    std::vector<std::unique_ptr<NSTrackingArea>> m_trackingAreas;
    bool m_needsDisplay = false;
    bool m_inLiveResize = false;
    QStringList m_draggedTypes;
};
