// The palette viewer: one row per palette entry up to 256, the centred strip and the colour column.
#include "CDicomFrame.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "ImageDialogFiles.h"
#include "MCDlgPalette.h"
#include "MCImage.h"
#include "RecordingCanvas.h"

#include <QTreeWidget>

TEST(MCDlgPalette, ListsEveryEntryUpTo256AndDrawsTheCentredStrip)
{
    CWinTestDriver driver;
    struct Case
    {
        const char* file;
        int rows;
    } cases[] = {{"palette16.dcm", 16}, {"palette300.dcm", 256}, {"palette8.dcm", 256}};
    for (const Case& c : cases)
    {
        auto pSeries = OpenImageSeries(c.file);
        MCImage* pImage = pSeries->GetFrame()->GetImage();
        ASSERT_NE(pImage, nullptr);
        MCDlgPalette dlg;
        dlg.m_nHelpContext = 0x1806D;
        dlg.m_pImage = pImage;
        // The answer is registered before DoModal because it runs inside that call, while the
        // dialog and its controls exist.
        driver.AnswerModal(
            [&](CDialog& d)
            {
                auto* tree = qobject_cast<QTreeWidget*>(d.GetDlgItem(3046)->GetWidget());
                EXPECT_EQ(tree->columnCount(), 5);
                EXPECT_EQ(tree->topLevelItemCount(), c.rows) << c.file;
                // A wrong count has to leave here: topLevelItem gives null for a missing row and
                // the checks below would dereference it. The dialog is still cancelled so that
                // DoModal can return.
                if (tree->topLevelItemCount() != c.rows)
                {
                    d.SendMessage(WM_COMMAND, IDCANCEL);
                    return;
                }
                EXPECT_EQ(tree->headerItem()->text(0), "#");
                EXPECT_EQ(tree->headerItem()->text(4), "Color");
                // An 8-bit image always holds 256 entries; those past the file's table are its own.
                const int checked = std::string(c.file) == "palette8.dcm" ? 16 : c.rows;
                // First, second and last entry are enough to pin the formulas, wrap included: for
                // k = 255 the row reads 255, 510 % 256 = 254 and 0.
                for (int k : {0, 1, checked - 1})
                {
                    QTreeWidgetItem* item = tree->topLevelItem(k);
                    EXPECT_EQ(item->text(0), QString::number(k));
                    EXPECT_EQ(item->text(1), QString::number(k % 256));
                    EXPECT_EQ(item->text(2), QString::number((2 * k) % 256));
                    EXPECT_EQ(item->text(3), QString::number((255 - k) % 256));
                    EXPECT_EQ(item->background(4).color(), QColor(k % 256, (2 * k) % 256, (255 - k) % 256));
                    EXPECT_EQ(item->background(1).color(), QColor(224, 224, 224));
                }
                d.SendMessage(WM_COMMAND, 3361);
                d.SendMessage(WM_COMMAND, IDCANCEL);
            });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_EQ(driver.helpShown.size(), 1u);
        EXPECT_EQ(driver.helpShown.back().first, 0x1806Du);
        // The driver outlives the loop, so the record is emptied for the next file to count from
        // zero again.
        driver.helpShown.clear();

        FixedTextMeasurer measurer(7, 14);
        RecordingCanvas canvas(measurer);
        DRAWITEMSTRUCT di;
        di.pCanvas = &canvas;
        // The strip is centred as 256 one-pixel columns whatever the number of entries: (300 -
        // 256) / 2 = 22. With 16 entries it therefore covers x = 22 to 37 and stays left of the
        // middle.
        di.rcItem = CRect(0, 0, 300, 20);
        dlg.DrawStrip(&di);
        ASSERT_EQ(canvas.Ops().size(), static_cast<size_t>(c.rows));
        for (int i = 0; i < (std::string(c.file) == "palette8.dcm" ? 16 : c.rows); ++i)
        {
            const auto& op = canvas.Ops()[static_cast<size_t>(i)];
            EXPECT_EQ(op.from, CPoint(22 + i, 0));
            EXPECT_EQ(op.to, CPoint(22 + i, 20));
            EXPECT_EQ(op.color,
                      (GfxColor{uint8_t(i % 256), uint8_t((2 * i) % 256), uint8_t((255 - i) % 256), 255}));
        }
    }
    // Without an image DoModal returns -1 before any modal answer is asked for, so the count of
    // unanswered modals stays 0.
    MCDlgPalette none;
    EXPECT_EQ(none.DoModal(), -1);
    EXPECT_EQ(driver.unansweredModals, 0);
}
