// The thumbnail pane on its own: item geometry and hit tests, the tile box text, the frame line or
// document kind, the item colours as drawn, and the drag data that carries a series' identifier.
#include "FramesViewTestSupport.h"
#include "NSEvent.h"
#include "NSMacTestDriver.h"
#include "NSViewPane.h"

#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>

namespace
{
// The pane's questions to the shell, answered from the test's own tile list.
class PaneShell : public TestShell
{
  public:
    int getSeriesTile(DICOMSeries* series) const override
    {
        for (const auto& [wrapper, tile] : tiles)
            if (wrapper == series) return tile;
        return -1;
    }
    bool isTheActiveSeries(DICOMSeries* series) const override { return document.isTheActiveSeries(series); }
    void closeSeries(DICOMSeries* series) override { calls.push_back({"close", series}); }
    void changeSeriesLoadState(DICOMSeries* series) override { calls.push_back({"load state", series}); }
    void activateSeries(DICOMSeries* series) override { calls.push_back({"activate", series}); }
    void loadSeries(DICOMSeries* series) override { calls.push_back({"load", series}); }
    QScrollArea* getThumbnailView() const override { return area; }

    QScrollArea* area = nullptr;

    std::vector<std::pair<DICOMSeries*, int>> tiles;
    std::vector<std::pair<std::string, DICOMSeries*>> calls;
};

NSEvent Press(NSViewPane& pane, double x, double y, int clicks)
{
    return NSEvent::mouseEvent(NSEventTypeLeftMouseDown, pane.convertPointToWindow(NSPoint(x, y)), 0, clicks);
}
} // namespace

TEST(ThumbnailPaneTest, ItemsAreWidthPlusTwoLinesHighAndHitTestsFollow)
{
    PaneShell shell;
    FixedTexts texts; // Geneva 10: 12-point lines, 5-point characters
    TextIconBundle bundle;
    QTemporaryDir dir;
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(shell.document.openFile(WriteImage(dir, QStringLiteral("%1.dcm").arg(i),
                                                     {QStringLiteral("frames=%1").arg(i + 1)})),
                  nullptr);
    NSViewPane pane;
    pane.resize(120, 600);
    pane.updateContents(nullptr);
    ASSERT_EQ(pane.getTileCount(), 3u);
    EXPECT_EQ(pane.lineHeight(), 12);
    EXPECT_DOUBLE_EQ(pane.itemHeight(), 144);
    EXPECT_EQ(pane.getSeriesOnPoint(NSPoint(10, 300)), 2);
    EXPECT_EQ(pane.getSeriesOnPoint(NSPoint(10, -1)), -1);
    EXPECT_EQ(pane.getSeriesOnPoint(NSPoint(10, 432)), -1);
    EXPECT_EQ(pane.frameLineOfItem(0), QStringLiteral("(1 Frame)"));
    EXPECT_EQ(pane.frameLineOfItem(2), QStringLiteral("(3 Frames)"));

    // No tile: U+10323; tile 0: "1". Boxes measured on their text.
    shell.tiles = {{shell.document.getSeries(1), 0}};
    const char32_t none = U'\U00010323';
    EXPECT_EQ(pane.tileTextOfItem(0), QString::fromUcs4(&none, 1));
    EXPECT_EQ(pane.tileTextOfItem(1), QStringLiteral("1"));
    EXPECT_EQ(pane.getLoadBoxRect(1), NSRect(4, 148, 5 + 8, 12));
    EXPECT_EQ(pane.getCloseBoxRect(1), NSRect(120 - 4 - 12, 148, 12, 12));
    EXPECT_EQ(pane.cursorInLoadBox(NSPoint(4, 148)), 1);
    EXPECT_EQ(pane.cursorInLoadBox(NSPoint(17, 148)), -1); // right edge cut
    EXPECT_EQ(pane.cursorInCloseBox(NSPoint(116, 160)), 1); // edges included

    // A pane of width 0 has items of no height: nothing is hit and nothing divides by zero.
    NSViewPane empty;
    empty.resize(0, 100);
    empty.updateContents(nullptr);
    FixedTexts noLines(0);
    EXPECT_EQ(empty.getSeriesOnPoint(NSPoint(0, 10)), -1);
}

TEST(ThumbnailPaneTest, ClicksGoToTheShellByBoxAndClickCount)
{
    PaneShell shell;
    FixedTexts texts;
    TextIconBundle bundle;
    QTemporaryDir dir;
    ASSERT_NE(shell.document.openFile(WriteImage(dir, QStringLiteral("a.dcm"), {})), nullptr);
    ASSERT_NE(shell.document.openFile(WriteImage(dir, QStringLiteral("b.dcm"), {})), nullptr);
    DICOMSeries* second = shell.document.getSeries(1);
    NSViewPane pane;
    pane.resize(120, 400);
    pane.updateContents(nullptr);
    NSEvent close = Press(pane, 110, 150, 1), load = Press(pane, 6, 150, 1), item = Press(pane, 60, 200, 1),
            twice = Press(pane, 60, 200, 2), below = Press(pane, 60, 390, 1);
    pane.dispatchEvent(close);
    pane.dispatchEvent(load);
    pane.dispatchEvent(item);
    pane.dispatchEvent(twice);
    pane.dispatchEvent(below);
    const std::vector<std::pair<std::string, DICOMSeries*>> expected = {
        {"close", second}, {"load state", second}, {"activate", second}, {"load", second}};
    EXPECT_EQ(shell.calls, expected);
}

TEST(ThumbnailPaneTest, ADragCarriesTheSeriesIdentifierButNotFromTheBoxes)
{
    PaneShell shell;
    FixedTexts texts;
    TextIconBundle bundle;
    QTemporaryDir dir;
    DICOMSeries* series = shell.document.openFile(WriteImage(dir, QStringLiteral("a.dcm"), {}));
    ASSERT_NE(series, nullptr);
    NSViewPane pane;
    pane.resize(120, 400);
    pane.updateContents(nullptr);
    std::vector<QByteArray> dragged;
    NSViewPane::setDragHook(
        [&](NSDraggingPasteboard* data)
        {
            dragged.push_back(data->dataForType(NSViewFrames::kSeriesDragType));
            delete data;
        });
    NSEvent fromClose = NSEvent::mouseEvent(NSEventTypeLeftMouseDragged, pane.convertPointToWindow(NSPoint(110, 6)), 0);
    pane.dispatchEvent(fromClose);
    EXPECT_TRUE(dragged.empty());
    NSEvent fromItem = NSEvent::mouseEvent(NSEventTypeLeftMouseDragged, pane.convertPointToWindow(NSPoint(60, 60)), 0);
    pane.dispatchEvent(fromItem);
    NSViewPane::setDragHook(nullptr);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0], QByteArray::number(qulonglong(series->getSeriesID())));
    EXPECT_EQ(pane.nDragSeries, 0);
    unsigned long id = 0;
    EXPECT_TRUE(NSViewFrames::parseSeriesIdentifier(dragged[0], id));
    EXPECT_EQ(id, series->getSeriesID());
}

TEST(ThumbnailPaneTest, AnEncapsulatedPdfShowsItsKindAndTheItemColoursFollowTheTiles)
{
    PaneShell shell;
    FixedTexts texts;
    TextIconBundle bundle;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    ASSERT_TRUE(WriteFileBytes(pdf, "%PDF-1.4\n%%EOF\n"));
    QProcess p;
    p.start(QStringLiteral("pdf2dcm"), {pdf, dir.filePath(QStringLiteral("pdf.dcm"))});
    p.waitForFinished(60000);
    ASSERT_EQ(p.exitCode(), 0);
    ASSERT_NE(shell.document.openFile(dir.filePath(QStringLiteral("pdf.dcm"))), nullptr);
    ASSERT_NE(shell.document.openFile(WriteImage(dir, QStringLiteral("b.dcm"), {})), nullptr);
    shell.document.setActiveSeries(1);
    NSViewPane pane;
    pane.resize(120, 400);
    pane.updateContents(nullptr);
    EXPECT_EQ(pane.frameLineOfItem(0), QStringLiteral("Encapsulated PDF"));

    shell.tiles = {{shell.document.getSeries(1), 0}};
    auto canvas = std::make_unique<RecordingCanvas>(CanvasMeasurer());
    pane.displayInCanvas(*canvas);
    // The backgrounds: light yellow for the PDF in no tile, light blue for the active series in a tile.
    std::vector<GfxColor> fills;
    for (const auto& op : canvas->OfKind(RecordingCanvas::Op::FillRect))
        if (op.rect.Width() == 116) fills.push_back(op.color);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].r, 255);
    EXPECT_EQ(fills[0].g, 255);
    EXPECT_NEAR(fills[0].b, 217, 1);
    EXPECT_NEAR(fills[1].r, 191, 1);
    EXPECT_NEAR(fills[1].g, 191, 1);
    EXPECT_EQ(fills[1].b, 255);
}

// The strip scrolls with the wheel, starts at its first series when several open at once, and brings
// a series opened later into view, even while the scroll view is hidden behind another page.
TEST(ThumbnailPaneTest, TheStripScrollsWithTheWheelAndToWhatWasOpened)
{
    PaneShell shell;
    FixedTexts texts; // 12-point lines: items of 120 + 24 points
    TextIconBundle bundle;
    QTemporaryDir dir;
    QScrollArea area;
    shell.area = &area;
    area.resize(140, 300);
    area.show();
    auto* pane = new NSViewPane;
    pane->resize(120, 10);
    area.setWidget(pane);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(shell.document.openFile(WriteImage(dir, QStringLiteral("%1.dcm").arg(i), {})), nullptr);
    pane->updateContents(&area);
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_EQ(pane->height(), 4 * 144);
    EXPECT_EQ(bar->value(), 0) << "four series opened at once show from the first";

    // Three lines a notch, down and back up.
    NSMacTestDriver::wheel(pane, -120);
    EXPECT_EQ(bar->value(), 36);
    NSMacTestDriver::wheel(pane, 120);
    EXPECT_EQ(bar->value(), 0);

    // Opened while the page is hidden: the new, fifth item is in view once the page shows.
    area.hide();
    ASSERT_NE(shell.document.openFile(WriteImage(dir, QStringLiteral("late.dcm"), {})), nullptr);
    pane->updateContents(&area);
    const int visible = area.viewport()->height();
    EXPECT_EQ(bar->value(), 5 * 144 - visible);
    area.show();
    EXPECT_EQ(bar->value(), 5 * 144 - visible);
    // A series named is scrolled to only as far as it takes to show it whole.
    pane->scrollToSeries(&area, shell.document.getSeries(uint64_t(1)));
    EXPECT_EQ(bar->value(), 144);
    pane->scrollToSeries(&area, shell.document.getSeries(uint64_t(2)));
    EXPECT_EQ(bar->value(), 144) << "already whole in view";
}

// The captions above and below the picture (date, or "No series date"; description) and the boxes keep
// clear of it, whatever the pane's width.
TEST(ThumbnailPaneTest, CaptionsAreDrawnApartFromThePicture)
{
    PaneShell shell;
    FixedTexts texts;
    TextIconBundle bundle;
    QTemporaryDir dir;
    ASSERT_NE(shell.document.openFile(WriteImage(dir, QStringLiteral("dated.dcm"), {QStringLiteral("sdate=20240131")})),
              nullptr);
    ASSERT_NE(shell.document.openFile(WriteImage(dir, QStringLiteral("undated.dcm"), {})), nullptr);
    for (const int width : {80, 120, 200})
    {
        NSViewPane pane;
        pane.resize(width, 2 * width + 100);
        pane.updateContents(nullptr);
        auto canvas = std::make_unique<RecordingCanvas>(CanvasMeasurer());
        pane.displayInCanvas(*canvas);
        const auto pictures = canvas->OfKind(RecordingCanvas::Op::Bitmap);
        ASSERT_EQ(pictures.size(), 2u) << width;
        size_t captions = 0;
        for (const auto& text : canvas->OfKind(RecordingCanvas::Op::Text))
        {
            if (text.text.empty()) continue;
            ++captions;
            for (const auto& picture : pictures)
                EXPECT_FALSE(text.rect.top < picture.rect.bottom && picture.rect.top < text.rect.bottom)
                    << width << ": \"" << QString::fromStdU16String(text.text).toStdString() << "\" at "
                    << text.rect.top << "-" << text.rect.bottom << ", picture " << picture.rect.top << "-"
                    << picture.rect.bottom;
        }
        EXPECT_GE(captions, 8u) << width;
        // The picture stays square and inside its item.
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            EXPECT_EQ(pictures[i].rect.Width(), pictures[i].rect.Height());
            EXPECT_GE(pictures[i].rect.left, 0);
            EXPECT_LE(pictures[i].rect.right, width);
            EXPECT_GE(pictures[i].rect.top, int(double(i) * pane.itemHeight()));
            EXPECT_LE(pictures[i].rect.bottom, int(double(i + 1) * pane.itemHeight()));
        }
    }
    EXPECT_EQ(shell.document.getSeries(1)->getSeriesDate(), QStringLiteral("No series date"));
}
