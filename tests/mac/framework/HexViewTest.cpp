// The byte grid as a view: its drawing through a recording canvas in both appearances, synthetic
// clicks, Shift-clicks and wheel steps, readouts after clicks, scrolling by lines past 4 GiB, and real
// pixels offscreen.
#include "MacTestSupport.h"
#include "NSHexView.h"
#include "NSMacTestDriver.h"
#include "NSScrollView.h"
#include "NSStringDrawing.h"
#include "RecordingCanvas.h"
#include "TableHexValue.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;
using Op = RecordingCanvas::Op;
constexpr uint64_t None = NSHexView::kNone;

// Every character 6 points wide at 10 points and 12 high: the offset text is 66 wide, a hex cell 24, a
// character cell 8, a line 20 (12 + 4, + 4).
class MeasurerScope
{
  public:
    MeasurerScope() { NSStringDrawing::setMeasurer(&m_measurer); }
    ~MeasurerScope() { NSStringDrawing::setMeasurer(nullptr); }

  private:
    NSFixedTextMeasurer m_measurer{0.6, 1.2};
};

struct Responder : NSHexViewResponder
{
    int changes = 0;
    void hexValueChanged() override { ++changes; }
};

// A grid in a scroll view of 640 × 200 (ten lines) holding a C-heap copy of the bytes.
struct GridFixture
{
    MacHomeScope home;
    MeasurerScope measurer;
    NSScrollView scroll;
    NSHexView* grid = new NSHexView;
    Responder responder;
    unsigned char* data = nullptr;

    explicit GridFixture(const Bytes& bytes, bool editing = true)
    {
        scroll.resize(640, 200);
        grid->initialize();
        grid->setParent(&scroll);
        data = static_cast<unsigned char*>(std::malloc(std::max<size_t>(bytes.size(), 1)));
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        grid->setEditorData_ofSize_updateOriginal(data, bytes.size(), true);
        grid->enableEditing(editing);
        grid->setResponder(&responder);
        scroll.show();
        QCoreApplication::processEvents(); // lays the grid out in the scroll view
        grid->calculate();
    }
    ~GridFixture()
    {
        unsigned char* current = nullptr;
        grid->getEditorData_andSize(&current, nullptr);
        std::free(current);
    }
    // The centre of byte i's hex cell (or character cell) in the viewport, at the current scroll.
    QPoint cell(uint64_t i, bool right = false) const
    {
        const auto& L = grid->gridLayout();
        const auto& span = (right ? L.arValPos : L.arHexPos)[i % 16];
        const auto y =
            int64_t(i / 16) * L.nLineHeight + L.nLineHeight / 2 - int64_t(grid->getScrollPosition());
        return QPoint(int((span.first + span.second) / 2), int(y));
    }
    void click(uint64_t i, bool shift = false, bool right = false)
    {
        NSMacTestDriver::click(grid->viewport(), cell(i, right), shift ? Qt::ShiftModifier : Qt::NoModifier);
    }
    Bytes bytes() const
    {
        unsigned char* p = nullptr;
        uint64_t n = 0;
        grid->getEditorData_andSize(&p, &n);
        return p ? Bytes(p, p + n) : Bytes();
    }
};

std::vector<const Op*> TextsOf(const RecordingCanvas& canvas, const std::u16string& text)
{
    std::vector<const Op*> out;
    for (const Op& op : canvas.Ops())
        if (op.kind == Op::Text && op.text == text) out.push_back(&op);
    return out;
}
} // namespace

TEST(HexView, DrawsVisibleLinesInEitherAppearance)
{
    Bytes bytes(40);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(0x30 + i);
    GridFixture f(bytes);
    ASSERT_EQ(f.grid->gridLayout().nLineHeight, 20);
    FixedTextMeasurer measurer(6, 13);

    f.click(17); // the cursor on line 1
    RecordingCanvas light(measurer);
    f.grid->drawRect(light);
    const auto& ops = light.Ops();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].kind, Op::FillRect);
    EXPECT_EQ(ops[0].color, (GfxColor{255, 255, 255, 255}));
    EXPECT_EQ(ops[1].rect, CRect(0, 0, 66, 200)); // the offset column
    EXPECT_EQ(ops[1].color, (GfxColor{170, 170, 170, 255}));
    // Three lines of offsets, the last line short: 8 bytes.
    for (const auto* text : {u"00000000H:", u"00000010H:", u"00000020H:"})
        EXPECT_EQ(TextsOf(light, text).size(), 1u);
    const auto second = TextsOf(light, u"00000010H:");
    EXPECT_EQ(second[0]->rect, CRect(0, 22, 67, 22 + 14));
    EXPECT_TRUE(TextsOf(light, u"30").size() == 1 && TextsOf(light, u"57").size() == 1);
    EXPECT_TRUE(TextsOf(light, u"58").empty());
    // The cursor byte in red on the cursor line's colour; the line behind it filled.
    const auto cursor = TextsOf(light, u"41");
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0]->color, (GfxColor{255, 0, 0, 255}));
    EXPECT_EQ(cursor[0]->background, (GfxColor{217, 217, 64, 255}));
    EXPECT_EQ(cursor[0]->rect, CRect(90, 22, 90 + 25, 22 + 14));
    EXPECT_EQ(TextsOf(light, u"A")[0]->rect, CRect(462, 22, 462 + 9, 22 + 14));
    // Separators after hex cells 3, 7, 11 and a 4-point band at cell 15's right edge.
    std::vector<int> lines;
    for (const Op& op : ops)
        if (op.kind == Op::Line) lines.push_back(op.from.x);
    EXPECT_EQ(lines, (std::vector<int>{162, 258, 354, 450, 451, 452, 453}));

    NSUserDefaults::standardUserDefaults().setObject_forKey(QStringLiteral("Dark"),
                                                            QStringLiteral("AppleInterfaceStyle"));
    RecordingCanvas dark(measurer);
    f.grid->drawRect(dark); // read again at this redraw
    EXPECT_EQ(f.grid->osxMode, QStringLiteral("Dark"));
    EXPECT_EQ(dark.Ops()[0].color, (GfxColor{36, 41, 46, 255}));
    EXPECT_EQ(dark.Ops()[1].color, (GfxColor{26, 31, 36, 255}));
    EXPECT_EQ(TextsOf(dark, u"30")[0]->color, (GfxColor{255, 255, 255, 255}));
    EXPECT_EQ(TextsOf(dark, u"41")[0]->background, (GfxColor{153, 153, 26, 255}));

    // A range marked in the character column: its cells in both columns, the character cells with
    // white text.
    NSUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("AppleInterfaceStyle"));
    f.click(17); // removes the cursor
    f.click(2, true, true);
    f.click(4, true, true);
    RecordingCanvas ranged(measurer);
    f.grid->drawRect(ranged);
    EXPECT_EQ(TextsOf(ranged, u"3")[0]->background, (GfxColor{0, 0, 224, 255}));
    EXPECT_EQ(TextsOf(ranged, u"3")[0]->color, (GfxColor{255, 255, 255, 255}));
    EXPECT_EQ(TextsOf(ranged, u"33")[0]->background, (GfxColor{164, 255, 255, 255}));
    EXPECT_EQ(TextsOf(ranged, u"35")[0]->background, (GfxColor{255, 255, 255, 255}));
    int marked = 0, other = 0;
    for (const Op& op : ranged.Ops())
        if (op.kind == Op::FillRect)
            marked += op.color == GfxColor{0, 0, 224, 255}, other += op.color == GfxColor{0, 128, 179, 255};
    EXPECT_EQ(marked, 3);
    EXPECT_EQ(other, 3);
}

TEST(HexView, ClicksShiftClicksAndReadouts)
{
    Bytes bytes(48, 0x20);
    const Bytes head{0x41, 0x42, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x7A};
    std::copy(head.begin(), head.end(), bytes.begin());
    GridFixture f(bytes);

    f.click(0);
    EXPECT_EQ(f.grid->getHighlightedChar(), 0u);
    EXPECT_EQ(f.grid->getSignedShort(), QStringLiteral("16961"));
    EXPECT_EQ(f.grid->getUnsignedLong(), QStringLiteral("16961"));
    EXPECT_EQ(f.grid->getString(), QStringLiteral("AB"));
    f.click(4, false, true); // the same byte through its character cell
    EXPECT_EQ(f.grid->getSignedLong(), QStringLiteral("-1"));
    EXPECT_EQ(f.grid->getUnsignedLong(), QStringLiteral("4294967295"));
    EXPECT_EQ(f.grid->getUnsignedShort(), QStringLiteral("65535"));
    EXPECT_TRUE(f.grid->state().RightEdit());
    f.click(4); // its twin in the hex column removes the cursor
    EXPECT_EQ(f.grid->getHighlightedChar(), None);
    EXPECT_TRUE(f.grid->getHEXValue().isNull());
    f.click(8);
    EXPECT_EQ(f.grid->getChar(), QStringLiteral("z"));
    EXPECT_TRUE(f.grid->getString().isNull());
    f.click(47); // the last byte
    EXPECT_TRUE(f.grid->getSignedShort().isNull() && f.grid->getDouble().isNull());
    EXPECT_EQ(f.grid->getPosition(), QStringLiteral("47"));
    EXPECT_EQ(f.grid->getActualChar(), QStringLiteral(" "));

    // Shift-click from the cursor, then before it: the span in order, no cursor.
    f.click(20);
    f.click(25, true);
    EXPECT_EQ(f.grid->state().RangeStart(), 20u);
    EXPECT_EQ(f.grid->state().RangeEnd(), 25u);
    f.click(18, true);
    EXPECT_EQ(f.grid->state().RangeStart(), 18u);
    EXPECT_EQ(f.grid->state().RangeEnd(), 20u);
    EXPECT_EQ(f.grid->getHighlightedChar(), None);
    // Clicks in the offset column and the band between the columns place nothing.
    f.click(18); // clears the range
    NSMacTestDriver::click(f.grid->viewport(), QPoint(20, 10));
    NSMacTestDriver::click(f.grid->viewport(), QPoint(452, 10));
    EXPECT_EQ(f.grid->getHighlightedChar(), None);
    EXPECT_EQ(f.responder.changes, 11); // every click told the panel

    // Delete with nothing chosen keeps every byte; with the range it removes the span.
    f.grid->deleteData();
    EXPECT_EQ(f.bytes(), bytes);
    f.click(1, true);
    f.click(3, true);
    f.grid->deleteData();
    EXPECT_EQ(f.bytes().size(), 45u);
    EXPECT_EQ(f.bytes()[1], 0xFF);
    f.grid->undo();
    EXPECT_EQ(f.bytes(), bytes);
    // Setting a value at the cursor.
    f.click(2);
    f.grid->setHighlightedCharValue(0x5A);
    unsigned char v = 0;
    EXPECT_TRUE(f.grid->getHighlightedCharValue(&v));
    EXPECT_EQ(v, 0x5A);
}

TEST(HexView, WheelStepsAndRangesFromOutside)
{
    GridFixture f(Bytes(16 * 100, 0));
    EXPECT_EQ(f.grid->getLinesPerView(), 10u);
    const uint64_t perView = f.grid->getLinesPerView();
    NSMacTestDriver::wheel(f.grid->viewport(), -120);
    NSMacTestDriver::wheel(f.grid->viewport(), -120);
    EXPECT_EQ(f.grid->getScrollPosition(), 40u);
    NSMacTestDriver::wheel(f.grid->viewport(), 120);
    EXPECT_EQ(f.grid->getScrollPosition(), 20u);
    NSMacTestDriver::wheel(f.grid->viewport(), 120);
    NSMacTestDriver::wheel(f.grid->viewport(), 120); // never above the first line
    EXPECT_EQ(f.grid->getScrollPosition(), 0u);
    EXPECT_EQ(f.grid->verticalScrollBar()->value(), 0);

    // A click after scrolling hits the byte under it.
    for (int i = 0; i < 5; ++i)
        NSMacTestDriver::wheel(f.grid->viewport(), -1);
    f.click(5 * 16 + 3);
    EXPECT_EQ(f.grid->getHighlightedChar(), 83u);

    // A range whose start line is visible does not scroll; one further down brings its line to the top.
    f.grid->setSelectionStart_andEnd(6 * 16, 6 * 16 + 4);
    EXPECT_EQ(f.grid->getScrollPosition(), 100u);
    f.grid->setSelectionStart_andEnd(50 * 16 + 1, 52 * 16);
    EXPECT_EQ(f.grid->getScrollPosition(), 50u * 20);
    f.grid->setSelectionStart_andEnd(None, None);
    EXPECT_EQ(f.grid->getScrollPosition(), 0u);
    // The end of the lines: the last line fully visible, no further.
    f.grid->setScrollPosition(uint64_t(1) << 40);
    EXPECT_EQ(f.grid->getScrollPosition(), (100 - perView) * 20);
}

TEST(HexView, ScrollsByLinesPast4GiB)
{
    // 40 GiB of untouched, unbacked pages: only what is drawn is ever read.
    const uint64_t size = uint64_t(40) << 30;
    void* map =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED) GTEST_SKIP() << "no address space for the mapping";
    auto* bytes = static_cast<unsigned char*>(map);
    MeasurerScope measurer;
    MacHomeScope home;
    NSHexView grid;
    grid.resize(640, 200);
    grid.show();
    QCoreApplication::processEvents();
    grid.setEditorData_ofSize_updateOriginal(bytes, size, false);
    EXPECT_EQ(grid.state().LineCount(), size / 16);
    const uint64_t lastFirst = size / 16 - grid.getLinesPerView();
    grid.setScrollPosition(lastFirst * 20);
    EXPECT_EQ(grid.getScrollPosition(), lastFirst * 20);
    EXPECT_EQ(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());
    bytes[size - 1] = 0xAB;
    FixedTextMeasurer fixed(6, 13);
    RecordingCanvas canvas(fixed);
    grid.drawRect(canvas);
    EXPECT_EQ(TextsOf(canvas, u"9FFFFFFF0H:").size(), 1u);
    EXPECT_EQ(TextsOf(canvas, u"AB").size(), 1u);
    // Clicking the last byte there places the cursor at its 64-bit index.
    const auto& L = grid.gridLayout();
    const int y = int((size / 16 - 1 - lastFirst) * 20 + 10);
    NSMacTestDriver::click(grid.viewport(),
                           QPoint(int((L.arHexPos[15].first + L.arHexPos[15].second) / 2), y));
    EXPECT_EQ(grid.getHighlightedChar(), size - 1);
    EXPECT_EQ(grid.getPosition(), QString::number(size - 1));
    // The bar stands for the same fraction of the lines when they outnumber its range.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
    EXPECT_NEAR(double(grid.getScrollPosition()) / 20, double(lastFirst) / 2, 2.0);
    grid.setEditorData_ofSize_updateOriginal(nullptr, 0, false);
    munmap(map, size);
}

TEST(HexView, OffscreenPixelsInLightAndDark)
{
    Bytes bytes(100); // seven lines, the last of four bytes
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    GridFixture f(bytes);
    NSStringDrawing::setMeasurer(nullptr); // real font metrics for real pixels
    f.grid->calculate();
    f.click(20);
    auto shot = [&]
    {
        f.grid->viewport()->repaint();
        return f.grid->viewport()->grab().toImage();
    };
    const QImage light = shot();
    NSUserDefaults::standardUserDefaults().setObject_forKey(QStringLiteral("Dark"),
                                                            QStringLiteral("AppleInterfaceStyle"));
    const QImage dark = shot();
    if (const QByteArray dir = qgetenv("HEXVIEW_SHOTS"); !dir.isEmpty())
    {
        light.save(QString::fromLocal8Bit(dir) + QStringLiteral("/hexview-light.png"));
        dark.save(QString::fromLocal8Bit(dir) + QStringLiteral("/hexview-dark.png"));
    }
    const auto& L = f.grid->gridLayout();
    // A point of the grid background in the last line's empty cells, the offset pane, and ink in cells.
    const QPoint empty(int(L.arHexPos[8].first) + 2, int(L.nLineHeight) * 6 + 2);
    const QPoint pane(3, int(L.nLineHeight) * 7 + 3);
    EXPECT_EQ(light.pixelColor(empty), QColor(255, 255, 255));
    EXPECT_EQ(dark.pixelColor(empty), QColor(36, 41, 46));
    EXPECT_EQ(light.pixelColor(pane), QColor(170, 170, 170));
    EXPECT_EQ(dark.pixelColor(pane), QColor(26, 31, 36));
    auto inked = [&](const QImage& image, QColor background)
    {
        int count = 0;
        for (int y = 0; y < int(L.nLineHeight); ++y)
            for (int x = int(L.arHexPos[0].first); x < int(L.arHexPos[15].second); ++x)
                count += image.pixelColor(x, y) != background;
        return count;
    };
    EXPECT_GT(inked(light, QColor(255, 255, 255)), 100);
    EXPECT_GT(inked(dark, QColor(36, 41, 46)), 100);
}

TEST(HexView, ReadoutListFollowsTheCursor)
{
    GridFixture f({0x41, 0x42, 0x7A, 0x00});
    TableHexValue list;
    list.setHexView(f.grid);
    NSTableView table;
    table.setColumnIdentifiers({QStringLiteral("Type"), QStringLiteral("Value")});
    table.setDataSource(&list);
    table.setDelegate(&list);
    table.reloadData();
    ASSERT_EQ(table.numberOfRows(), 13);
    EXPECT_EQ(table.textAtColumn_row(0, 1), QStringLiteral("Char"));
    EXPECT_EQ(table.textAtColumn_row(0, 11), QString());
    EXPECT_EQ(table.textAtColumn_row(1, 0), QString()); // no cursor yet
    f.click(0);
    table.reloadData();
    EXPECT_EQ(table.textAtColumn_row(1, 0), QStringLiteral("41"));
    EXPECT_EQ(table.textAtColumn_row(1, 10), QStringLiteral("AB"));
    EXPECT_EQ(table.textAtColumn_row(1, 12), QStringLiteral("0"));
    f.click(3); // the last byte
    table.reloadData();
    EXPECT_EQ(table.textAtColumn_row(1, 4), QString());
    EXPECT_EQ(table.textAtColumn_row(1, 3), QStringLiteral("0"));

    NSCellAppearance even, odd;
    list.tableView_willDisplayCell_forTableColumn_row(&table, even, nullptr, 0);
    list.tableView_willDisplayCell_forTableColumn_row(&table, odd, nullptr, 1);
    EXPECT_EQ(odd.backgroundColor, QColor(Qt::white));
    NSUserDefaults::standardUserDefaults().setObject_forKey(QStringLiteral("Dark"),
                                                            QStringLiteral("AppleInterfaceStyle"));
    list.tableView_willDisplayCell_forTableColumn_row(&table, even, nullptr, 0);
    EXPECT_EQ(even.backgroundColor, QColor::fromRgbF(0.1f, 0.12f, 0.14f));
}

TEST(HexView, HeaderBarLabelsLineUpWithTheCells)
{
    MeasurerScope measurer;
    NSHexViewHeader header;
    header.resize(600, 20);
    header.calculate();
    FixedTextMeasurer fixed(6, 13);
    RecordingCanvas canvas(fixed);
    header.drawRect(canvas);
    const auto& ops = canvas.Ops();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].color, (GfxColor{238, 216, 128, 255}));
    // Each column's digit over its hex cell and its character cell, with a tick at the cell's middle.
    const auto a = TextsOf(canvas, u"A");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]->rect, CRect(306, 4, 306 + 25, 4 + 14)); // hex cell 10: 66 + 10 × 24
    EXPECT_EQ(a[1]->rect, CRect(534, 4, 534 + 9, 4 + 14));  // character cell 10: 454 + 10 × 8
    int ticks = 0;
    for (const Op& op : ops)
        ticks += op.kind == Op::Line && op.from.y == 14 && op.to.y == 18 && (op.from.x == 318 || op.from.x == 538);
    EXPECT_EQ(ticks, 2);
}
