// Helpers of the frames view's tests: a shell that answers the view's questions, pydicom fixtures
// opened as series, and the drawing pass recorded with exact text sizes.
#pragma once

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "NSApplication.h"
#include "NSEvent.h"
#include "NSGraphicsContext.h"
#include "NSObject.h"
#include "NSStringDrawing.h"
#include "NSTool.h"
#include "NSViewFrames.h"
#include "RecordingCanvas.h"
#include "ViewerDelegate.h"
#include "ViewerTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

// The application's delegate for the time of a test: the document and the View menu's switches.
class TestShell : public NSObject, public ViewerDelegate
{
  public:
    TestShell()
    {
        DicomImage::installImageBridge();
        NSApp->setDelegate(this);
    }
    ~TestShell() override { NSApp->setDelegate(nullptr); }
    DICOMDocument* getDocument() override { return &document; }
    bool getShowHorizontalRuler() override { return rulers; }
    bool getShowVerticalRuler() override { return rulers; }
    bool getShowGrid() override { return grid; }

    // Opens the file as the active series; null when it does not open.
    CDicomSeries* open(const QString& path)
    {
        DICOMSeries* series = document.openFile(path);
        if (!series) return nullptr;
        document.setActiveSeries(int32_t(document.getSeriesCount() - 1));
        return series->getDICOMSeries();
    }

    // The defaults in a folder of the test's own, from before the views read them.
    MacHomeScope home;
    DICOMDocument document;
    bool rulers = false;
    bool grid = false;
};

// Every character is 0.5 x the point size wide and, unless said otherwise, 1.2 x the size high.
class FixedTexts
{
  public:
    explicit FixedTexts(double lineHeight = 1.2) : m_measurer(0.5, lineHeight)
    {
        NSStringDrawing::setMeasurer(&m_measurer);
    }
    ~FixedTexts() { NSStringDrawing::setMeasurer(nullptr); }

  private:
    NSFixedTextMeasurer m_measurer;
};

// The line height of ShellOnImage for measuring texts as the platform does, not at fixed sizes.
constexpr double kPlatformTexts = 0;

// A shell (by default the test shell) whose active series is one image the fixtures wrote with the
// options, texts measured at fixed sizes with the line height; `series` is null when it did not open.
template <class Shell = TestShell> struct ShellOnImage
{
    ShellOnImage(const QString& name, const QStringList& options, double lineHeight = 1.2)
        : texts(lineHeight != kPlatformTexts ? std::make_unique<FixedTexts>(lineHeight) : nullptr),
          series(shell.open(WriteImage(dir, name, options)))
    {
    }
    Shell shell;
    std::unique_ptr<FixedTexts> texts;
    QTemporaryDir dir;
    CDicomSeries* series;
};

// The canvas's own measurer; the views measure through NSStringDrawing's.
inline ITextMeasurer& CanvasMeasurer()
{
    static FixedTextMeasurer measurer(6, 13);
    return measurer;
}

// One drawing pass of the view, recorded.
inline std::unique_ptr<RecordingCanvas> Record(NSViewFrames& view)
{
    auto canvas = std::make_unique<RecordingCanvas>(CanvasMeasurer());
    view.displayInCanvas(*canvas);
    return canvas;
}

// A view of the size with its tiles laid out for the shell's series.
inline void LayOut(NSViewFrames& view, int width, int height, uint32_t rows = 1, uint32_t columns = 1)
{
    view.resize(width, height);
    view.setTilesLayoutWithRows_andColumns_andFirstSize(rows, columns, 1);
    view.calculateTileSizesAndScales(false);
}

// The same with its first tile zoomed `scale` times.
inline void LayOutZoomed(NSViewFrames& view, int width, int height, double scale)
{
    LayOut(view, width, height);
    view.setScaleFactorOfTile_Scale_Redraw(0, scale, false);
}

// A mouse event of the type at the view point, dispatched to the view.
inline void Send(NSViewFrames& view, NSEventType type, NSPoint at, NSInteger button = 0, NSInteger clicks = 1,
                 NSEventModifierFlags flags = 0)
{
    NSEvent event = NSEvent::mouseEvent(type, view.convertPointToWindow(at), button, clicks, flags);
    view.dispatchEvent(event);
}

// Where a stored pixel of the first tile lies in the view.
inline NSPoint ViewOf(NSViewFrames& view, double x, double y)
{
    NSPoint p(x, y);
    view.imageToScreenOfTile_Point(0, &p);
    return p;
}

// A click as the user makes it at a stored pixel of the first tile: the pointer moves there, presses and
// lets go, with the modifier keys held for the press and the release.
inline void ClickAt(NSViewFrames& view, double x, double y, NSEventModifierFlags flags = 0)
{
    const NSPoint p = ViewOf(view, x, y);
    Send(view, NSEventTypeMouseMoved, p);
    Send(view, NSEventTypeLeftMouseDown, p, 0, 1, flags);
    Send(view, NSEventTypeLeftMouseUp, p, 0, 1, flags);
}

// The tool chosen as the toolbar chooses it, and the view told.
inline void Tool(NSViewFrames& view, int tool)
{
    NSTool::setTool(tool);
    view.onToolChanged();
}

// One of the view's tools driven through its action method after its press (0): moved (1) to `to` and
// released (2) there.
template <class Action>
void FinishDrag(NSViewFrames& view, Action action, NSPoint to)
{
    (view.*action)(1, to);
    (view.*action)(2, to);
}

// The same from its press at `from`.
template <class Action>
void DragTool(NSViewFrames& view, Action action, NSPoint from, NSPoint to)
{
    (view.*action)(0, from);
    FinishDrag(view, action, to);
}

// The tools' numpy and scipy references (tool_fixtures.py), their output trimmed.
inline std::string ToolFixtures(const QStringList& args)
{
    return Python3Output(QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/views/tool_fixtures.py")} + args);
}

constexpr GfxColor kRed{255, 0, 0, 255};
constexpr GfxColor kBlack{0, 0, 0, 255};
