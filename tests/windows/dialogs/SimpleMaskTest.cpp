// The simple mask dialog driven by typing: the divider kept at the absolute sum of the cells in use, the
// "-" rule of the exchange, the size blocks, the mask handed over and the previews.
#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDlgSimpleMask.h"
#include "CImageProc.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "ImageDialogFiles.h"
#include "MCImage.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace
{
QLineEdit* Edit(CDialog& d, int id)
{
    return qobject_cast<QLineEdit*>(d.GetDlgItem(id)->GetWidget());
}

// The 49 cells have consecutive ids, row by row: 7045 is the top left, the centre (3, 3) is 7045 +
// 21 + 3 = 7069 and the bottom right is 7093.
QLineEdit* Cell(CDialog& d, int row, int column)
{
    return Edit(d, 7045 + 7 * row + column);
}

// Replaces the cell's text by typing, one character at a time.
void Type(QLineEdit* edit, const QString& text)
{
    edit->setText(QString());
    CWinTestDriver::TypeText(edit, text);
}

void ChooseSize(CDialog& d, int index)
{
    auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(5018)->GetWidget());
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand. Index 0 is the single centre cell, 1 is 3 X 3 and 2 is 5 X 5.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

std::vector<uint8_t> Bytes(MCImage* p)
{
    // Copies the pixels, so a snapshot stays as it was when the image changes later.
    return std::vector<uint8_t>(p->GetImage(), p->GetImage() + p->GetImageSize());
}
} // namespace

TEST(CDlgSimpleMask, OpensOnTheCentredThreeByThreeBlock)
{
    CWinTestDriver driver;
    CDlgSimpleMask dlg(nullptr, nullptr, nullptr);
    // The answer is queued before DoModal, which does not return until the dialog has ended.
    driver.AnswerModal(
        [&](CDialog& d)
        {
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 7; ++c)
                {
                    EXPECT_EQ(Cell(d, r, c)->text(), "0");
                    // Every block is centred on cell (3, 3), so 3 X 3 covers rows and columns 2 to
                    // 4.
                    EXPECT_EQ(Cell(d, r, c)->isEnabled(), r >= 2 && r <= 4 && c >= 2 && c <= 4) << r << c;
                }
            EXPECT_EQ(Edit(d, 7044)->text(), "1");
            EXPECT_EQ(Edit(d, 7041)->text(), "0");
            EXPECT_EQ(qobject_cast<QComboBox*>(d.GetDlgItem(5018)->GetWidget())->currentText(), "3 X 3");
            // The focus starts in the top left cell of the enabled block.
            EXPECT_EQ(d.GetWidget()->focusWidget(), Cell(d, 2, 2));
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(CDlgSimpleMask, DividerFollowsTheAbsoluteSumOfTheBlock)
{
    CWinTestDriver driver;
    struct Case
    {
        const char* name;
        int kernel[3][3];
        // The absolute sum, with 0 replaced by 1. The second kernel gives 8 - 1 = 7, the laplacian
        // 4 - 4 = 0 and so 1, and the last one -2 - 3 = -5 and so 5.
        int divider;
    } cases[] = {{"ones", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 9},
                 {"minus centre", {{1, 1, 1}, {1, -1, 1}, {1, 1, 1}}, 7},
                 {"laplacian", {{0, -1, 0}, {-1, 4, -1}, {0, -1, 0}}, 1},
                 {"negative sum", {{-2, 0, 0}, {0, -3, 0}, {0, 0, 0}}, 5}};
    for (const Case& c : cases)
    {
        // A new dialog for each case, so no cell or divider is carried over from the case before.
        CDlgSimpleMask dlg(nullptr, nullptr, nullptr);
        driver.AnswerModal(
            [&](CDialog& d)
            {
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 3; ++k)
                        Type(Cell(d, 2 + r, 2 + k), QString::number(c.kernel[r][k]));
                EXPECT_EQ(Edit(d, 7044)->text(), QString::number(c.divider)) << c.name;
                d.SendMessage(WM_COMMAND, IDOK);
            });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nDivider, c.divider) << c.name;
        ASSERT_NE(dlg.m_maskList.Mask, nullptr);
        // The kernel's rows are the grid's rows, negative cells included.
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 7; ++k)
            {
                const bool inBlock = r >= 2 && r <= 4 && k >= 2 && k <= 4;
                // The mask handed over is the full 7 x 7 grid whatever the size; cells outside the
                // block are 0.
                EXPECT_EQ(dlg.m_maskList.Mask[0][r][k], inBlock ? c.kernel[r - 2][k - 2] : 0) << c.name;
            }
        // The size is stored as the index in the size list, not as the edge length: 1 means 3 X 3.
        EXPECT_EQ(dlg.m_maskList.nMaskSize, 1);
        EXPECT_EQ(dlg.m_maskList.nMaskNum, 1);
        EXPECT_EQ(dlg.m_maskList.nDivider[0], c.divider);
        EXPECT_EQ(dlg.m_maskList.nOffset[0], 0);
        EXPECT_EQ(dlg.m_maskList.nUseThreshold, 0);
    }
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(CDlgSimpleMask, MinusSignsSizesAndReset)
{
    CWinTestDriver driver;
    CDlgSimpleMask dlg(nullptr, nullptr, nullptr);
    driver.AnswerModal(
        [&](CDialog& d)
        {
            Type(Cell(d, 2, 2), QStringLiteral("5"));
            Type(Cell(d, 2, 3), QStringLiteral("3"));
            EXPECT_EQ(Edit(d, 7044)->text(), "8");
            // A sign alone counts 0; completed it subtracts.
            Type(Cell(d, 3, 3), QStringLiteral("-"));
            EXPECT_EQ(Edit(d, 7044)->text(), "8");
            EXPECT_EQ(Cell(d, 3, 3)->text(), "-");
            // TypeText appends to the sign already in the cell, where Type would have cleared it
            // first. The divider then follows the sum 5 + 3 - 4 = 4.
            CWinTestDriver::TypeText(Cell(d, 3, 3), QStringLiteral("4"));
            EXPECT_EQ(Edit(d, 7044)->text(), "4");
            EXPECT_EQ(Cell(d, 3, 3)->text(), "-4");
            // A divider of 0 becomes 1 at once; a typed offset stays through a size change.
            Type(Edit(d, 7044), QStringLiteral("0"));
            EXPECT_EQ(Edit(d, 7044)->text(), "1");
            Type(Edit(d, 7041), QStringLiteral("12"));
            // Goes one size beyond 5 X 5 and back, so cells enabled on the way have to be disabled
            // again. Each change of size starts with empty cells.
            ChooseSize(d, 3);
            ChooseSize(d, 2);
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 7; ++c)
                {
                    EXPECT_EQ(Cell(d, r, c)->text(), "0");
                    EXPECT_EQ(Cell(d, r, c)->isEnabled(), r >= 1 && r <= 5 && c >= 1 && c <= 5);
                }
            // An empty grid has the sum 0, which gives the divider 1 again.
            EXPECT_EQ(Edit(d, 7044)->text(), "1");
            EXPECT_EQ(Edit(d, 7041)->text(), "12");
            EXPECT_EQ(d.GetWidget()->focusWidget(), Cell(d, 1, 1));
            // Size index 0 leaves only the centre cell in use.
            ChooseSize(d, 0);
            EXPECT_TRUE(Cell(d, 3, 3)->isEnabled());
            EXPECT_FALSE(Cell(d, 4, 4)->isEnabled());
            Type(Cell(d, 3, 3), QStringLiteral("2"));
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_maskList.nMaskSize, 0);
    EXPECT_EQ(dlg.m_maskList.Mask[0][3][3], 2);
    // The single cell holds 2, so the divider is 2. The offset of 12 typed before the three size
    // changes is still handed over.
    EXPECT_EQ(dlg.m_maskList.nDivider[0], 2);
    EXPECT_EQ(dlg.m_maskList.nOffset[0], 12);
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(CDlgSimpleMask, PreviewRunsTheMaskOnTheImageAndCancelGivesItBack)
{
    CWinTestDriver driver;
    for (const char* file : {"three.dcm", "us.dcm"})
    {
        SingleImageScope single;
        auto pSeries = OpenImageSeries(file);
        CDicomFrame* pFrame = pSeries->GetFrame();
        // Taken before the dialog runs, because the preview changes the frame's own image.
        const std::vector<uint8_t> before = Bytes(pFrame->GetImage());
        MCImage original(pFrame->GetImage());
        const int undo = pFrame->GetUndoCount();
        CDicomDoc doc;
        CDlgSimpleMask dlg(&doc, pSeries.get(), nullptr);
        driver.AnswerModal(
            [&](CDialog& d)
            {
                // The kernel is not symmetric, so a mask that was transposed or mirrored on its
                // way to the image would give other pixels. Its sum and divider are 7.
                const int kernel[3][3] = {{1, 2, 0}, {0, 1, 0}, {0, 0, 3}};
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 3; ++k)
                        Type(Cell(d, 2 + r, 2 + k), QString::number(kernel[r][k]));
                // SendMessage returns after the command has been handled, so the frame's image can
                // be compared straight away.
                d.SendMessage(WM_COMMAND, 8001);
                MCImage copy(&original);
                CImageProc proc(&copy);
                // The expected picture comes from running the dialog's own mask list on the image
                // kept from before. This checks that the preview applies that mask once to the
                // unchanged picture; the arithmetic of CustomMask is not checked here.
                std::unique_ptr<MCImage> expected(proc.CustomMask(dlg.m_maskList));
                ASSERT_NE(expected, nullptr);
                EXPECT_EQ(Bytes(pFrame->GetImage()), Bytes(expected.get())) << file;
                // Without this a mask that changed nothing would pass the comparison above.
                EXPECT_NE(Bytes(pFrame->GetImage()), before) << file;
                d.SendMessage(WM_COMMAND, IDCANCEL);
            });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(Bytes(pFrame->GetImage()), before) << file;
        // Neither the preview nor taking it back may leave a step in the frame's undo list.
        EXPECT_EQ(pFrame->GetUndoCount(), undo) << file;
    }
    EXPECT_EQ(driver.unansweredModals, 0);
}
