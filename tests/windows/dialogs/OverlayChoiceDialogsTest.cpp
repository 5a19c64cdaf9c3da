/*
 * Runs the two dialogs that choose which annotation layers go into an export and checks what they
 * leave behind in the process-wide arrays g_bDrawLayers and g_bDrawVideoLayers. Each test
 * registers an answer with the driver and then calls DoModal; the answer ticks boxes and closes
 * the dialog with OK or Cancel. OK writes the choice to the dialog's own array, Cancel leaves it
 * alone, and neither dialog touches the other's. Because the arrays outlive a test, a scope object
 * sets them back at the end.
 */
#include "CWinTestDriver.h"
#include "MCDlgSelectAnnotations.h"
#include "MCDlgSelectVideoAnnotations.h"

#include <QAbstractButton>
#include <QComboBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Box 3196 belongs to element 0 of the layer arrays and 3200 to element 4, so the result can be
// compared with them place by place.
std::vector<bool> Boxes(CDialog& d)
{
    std::vector<bool> ticked;
    for (int id = 3196; id <= 3200; ++id)
        ticked.push_back(qobject_cast<QAbstractButton*>(d.GetDlgItem(id)->GetWidget())->isChecked());
    return ticked;
}

void Click(CDialog& d, int id)
{
    qobject_cast<QAbstractButton*>(d.GetDlgItem(id)->GetWidget())->click();
}

// Restores the process-wide choices a test changes.
struct LayersScope
{
    // Sets all layers to 1 and not to their earlier values, since the tests expect to start with
    // every box ticked. As a destructor it also runs when an ASSERT leaves the test early.
    ~LayersScope()
    {
        std::fill(std::begin(g_bDrawLayers), std::end(g_bDrawLayers), 1);
        std::fill(std::begin(g_bDrawVideoLayers), std::end(g_bDrawVideoLayers), 1);
    }
};

// What an export command does: copy the remembered choice in, run the dialog.
INT_PTR RunStill(MCDlgSelectAnnotations& dlg)
{
    std::copy(std::begin(g_bDrawLayers), std::end(g_bDrawLayers), dlg.m_bDrawLayers);
    return dlg.DoModal();
}
} // namespace

TEST(MCDlgSelectAnnotations, OkRemembersTheChoiceForTheNextExportAndCancelDoesNot)
{
    CWinTestDriver driver;
    LayersScope scope;
    MCDlgSelectAnnotations first;
    driver.AnswerModal(
        [](CDialog& d)
        {
            EXPECT_EQ(Boxes(d), std::vector<bool>(5, true));
            Click(d, 3357); // Deselect All
            EXPECT_EQ(Boxes(d), std::vector<bool>(5, false));
            Click(d, 3198); // Measurements
            d.SendMessage(WM_COMMAND, IDOK);
        });
    ASSERT_EQ(RunStill(first), IDOK);
    EXPECT_EQ(std::vector<int>(std::begin(first.m_bDrawLayers), std::end(first.m_bDrawLayers)),
              (std::vector<int>{0, 0, 1, 0, 0}));

    MCDlgSelectAnnotations second;
    // The second dialog is a new object, so the single tick it opens with can only have come
    // through g_bDrawLayers, which RunStill copies in.
    driver.AnswerModal(
        [](CDialog& d)
        {
            EXPECT_EQ(Boxes(d), (std::vector<bool>{false, false, true, false, false}));
            Click(d, 3356); // Select All, then Cancel: nothing is kept
            EXPECT_EQ(Boxes(d), std::vector<bool>(5, true));
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    EXPECT_EQ(RunStill(second), IDCANCEL);
    EXPECT_EQ(std::vector<int>(std::begin(g_bDrawLayers), std::end(g_bDrawLayers)),
              (std::vector<int>{0, 0, 1, 0, 0}));
    // The movie dialog keeps a choice of its own.
    EXPECT_EQ(std::vector<int>(std::begin(g_bDrawVideoLayers), std::end(g_bDrawVideoLayers)),
              std::vector<int>(5, 1));
}

TEST(MCDlgSelectVideoAnnotations, OpensOn4000AndKeepsItsOwnLayers)
{
    CWinTestDriver driver;
    LayersScope scope;
    MCDlgSelectVideoAnnotations dlg;
    // The bit rate is an index into the list: 2 selects "4000 Kb/sec", and the 4 chosen below
    // stands for 12000000 bits per second.
    dlg.m_nBitRate = 2;
    driver.AnswerModal(
        [](CDialog& d)
        {
            auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(3080)->GetWidget());
            ASSERT_EQ(combo->count(), 6);
            EXPECT_EQ(combo->itemText(0), "800 Kb/sec");
            EXPECT_EQ(combo->itemText(5), "16000 Kb/sec");
            EXPECT_EQ(combo->currentText(), "4000 Kb/sec");
            combo->setCurrentIndex(4);
            Click(d, 3196);
            Click(d, 3200);
            d.SendMessage(WM_COMMAND, IDOK);
        });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nBitRate, 4);
    EXPECT_EQ(MCDlgSelectVideoAnnotations::GetBitRate(dlg.m_nBitRate), 12000000);
    // An index outside the list, above or below, falls back to the lowest rate, 800000.
    EXPECT_EQ(MCDlgSelectVideoAnnotations::GetBitRate(9), 800000);
    EXPECT_EQ(MCDlgSelectVideoAnnotations::GetBitRate(-1), 800000);
    // The boxes start ticked, so clicking the first and the last clears elements 0 and 4.
    EXPECT_EQ(std::vector<int>(std::begin(g_bDrawVideoLayers), std::end(g_bDrawVideoLayers)),
              (std::vector<int>{0, 1, 1, 1, 0}));
    EXPECT_EQ(std::vector<int>(std::begin(g_bDrawLayers), std::end(g_bDrawLayers)), std::vector<int>(5, 1));
}
