// The palette viewer: its strip through a recording canvas, its table rows and its modal run.
#include "MacTestSupport.h"
#include "NSMacTestDriver.h"
#include "NSPaletteView.h"
#include "NSViewPalette.h"
#include "RecordingCanvas.h"
#include "TablePalette.h"

#include <QPushButton>
#include <QTableView>
#include <vector>

namespace
{
// Gives each entry its own colour, so a line or row taken from the wrong index shows. Entry 254 is
// red 254, green 1, blue 127. The values fit a byte up to 256 entries.
std::vector<tagINVRGBQUAD> Ramp(int count)
{
    std::vector<tagINVRGBQUAD> entries(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        entries[size_t(k)] = {uint8_t(k), uint8_t(255 - k), uint8_t(k / 2), 0};
    return entries;
}
} // namespace

TEST(PaletteViewer, StripLinesAreAsWideAsTheirSpacing)
{
    const auto entries = Ramp(256);
    FixedTextMeasurer measurer(6, 13);
    NSPaletteView strip;
    strip.setPalette_ofSize(entries.data(), entries.size());
    RecordingCanvas canvas(measurer);
    strip.drawRect(canvas, NSRect(0, 0, 512, 40));
    const auto& ops = canvas.Ops();
    // One white background and 256 lines, one per entry.
    ASSERT_EQ(ops.size(), 257u);
    EXPECT_EQ(ops[0].kind, RecordingCanvas::Op::FillRect);
    EXPECT_EQ(ops[0].color, (GfxColor{255, 255, 255, 255}));
    // Operation i draws entry i - 1. With 512 / 256 = 2 pixels per entry, the last line stands at
    // 510.5 and has the colour 255, 0, 127. The lines are as wide as this spacing, so no gaps stay
    // between them.
    for (size_t i : {size_t(1), size_t(2), size_t(256)})
    {
        EXPECT_EQ(ops[i].strokeWidth, 2.0);
        EXPECT_EQ(ops[i].centre.x, double(i - 1) * 2 + 0.5);
        EXPECT_EQ(ops[i].centre.y, 40);
        EXPECT_EQ(ops[i].at.y, 0);
        EXPECT_EQ(ops[i].color, (GfxColor{uint8_t(i - 1), uint8_t(256 - i), uint8_t((i - 1) / 2), 255}));
    }
    // No entries: a white strip only.
    NSPaletteView empty;
    RecordingCanvas blank(measurer);
    empty.drawRect(blank, NSRect(0, 0, 512, 40));
    EXPECT_EQ(blank.Ops().size(), 1u);
}

TEST(PaletteViewer, TableRowsAndModalRun)
{
    const auto entries = Ramp(3);
    NSMacTestDriver driver;
    NSViewPalette panel;
    panel.setPalette_ofSize(entries.data(), entries.size());
    // Stays -1 if the lambda does not run, which could otherwise pass for an empty table.
    int rows = -1;
    driver.answerModal(
        [&](QWidget* window)
        {
            rows = panel.tablePalette()->numberOfRowsInTableView();
            NSMacTestDriver::click(window->findChild<QPushButton*>(QStringLiteral("buttonOK")));
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(rows, 3);
    const TablePalette& table = *panel.tablePalette();
    // Rows count from 0 but are numbered from 1, and the numbers are padded to four characters. An
    // unknown column gives an empty string.
    EXPECT_EQ(table.tableView_objectValueForTableColumn_row(QStringLiteral("#"), 0), QStringLiteral("   1"));
    EXPECT_EQ(table.tableView_objectValueForTableColumn_row(QStringLiteral("Green"), 2),
              QStringLiteral(" 253"));
    EXPECT_EQ(table.tableView_objectValueForTableColumn_row(QStringLiteral("Other"), 2), QString());
    EXPECT_EQ(table.tableView_willDisplayCell_forTableColumn_row(QStringLiteral("Color"), 1),
              QColor(1, 254, 0));
    auto* view = panel.outlet<QTableView>("tableView");
    ASSERT_NE(view, nullptr);
    // The same colour has to arrive through the Qt model, where Color is column 4.
    EXPECT_EQ(view->model()->data(view->model()->index(1, 4), Qt::BackgroundRole).value<QColor>(),
              QColor(1, 254, 0));

    // Without entries the table is empty.
    TablePalette none;
    EXPECT_EQ(none.numberOfRowsInTableView(), 0);
}
