/*
 * Checks the modeless wait and progress dialogs through their labels, their progress bar and the
 * way posted input reaches them. The memory figures come from a value set in the test driver, so
 * the formatted text is predictable. Clicks and keys are only queued when posted, so each check of
 * their effect has to follow a pump call. A second window that counts its commands shows which
 * clicks the pump drops while the series progress dialog exists and which it delivers.
 */
#include "CDlgWait.h"
#include "CDlgWaitProgress.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCDlgOpenSeriesProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

namespace
{
QString LabelText(CWnd& dlg, int id)
{
    return qobject_cast<QLabel*>(dlg.GetDlgItem(id)->GetWidget())->text();
}

// Another window whose buttons must not run while an operation is under way.
class OtherWindow : public CDialog
{
  public:
    OtherWindow() : CDialog(4441) {}
    int commands = 0;

  protected:
    // Counts and swallows each command. OK therefore never reaches the base class, and the window
    // stays open for the next click.
    BOOL OnCommand(WPARAM, LPARAM) override
    {
        ++commands;
        return TRUE;
    }
};
} // namespace

TEST(CDlgWait, ShowsPleaseWaitUnderAnEmptyBand)
{
    CWinTestDriver driver;
    CDlgWait wait;
    ASSERT_TRUE(wait.Create(1006));
    EXPECT_EQ(LabelText(wait, 2004), "Please wait...");
    CString title;
    wait.GetTitle(title);
    EXPECT_EQ(title, u"");
    wait.SetTitle(u"Reading");
    wait.GetTitle(title);
    EXPECT_EQ(title, u"Reading");
}

TEST(CDlgWaitProgress, RefreshFormatsStepCountAndUsableMemory)
{
    CWinTestDriver driver;
    // Shifting by 20 turns megabytes into bytes. Four fifths count as usable, so 1250 MB is shown
    // as 1000.00, and the 2048 MB further down give 1638.4.
    driver.availableMemory = uint64_t(1250) << 20;
    CDlgWaitProgress progress;
    ASSERT_TRUE(progress.Create(1005));
    progress.m_progress.SetRange32(0, 40);
    progress.m_nStep = 3;
    progress.m_nCount = 10;
    progress.SendMessage(WM_COMMAND, 33760);
    EXPECT_EQ(LabelText(progress, 2004), "Step 3 From 10");
    // The arguments are step, count and megabytes in that order; a format may use fewer, as the
    // default one does.
    progress.m_strFormat = u"Step 1: Create frame %d from %d\r\nAvailable memory: %.2f MB";
    progress.m_nStep = 12;
    progress.m_nCount = 40;
    progress.SetTimer(1, 100);
    // Delivers the tick directly, so the test does not wait out the 100 ms.
    ASSERT_TRUE(CWnd::FireTimer(progress, 1));
    EXPECT_EQ(LabelText(progress, 2004), "Step 1: Create frame 12 from 40\r\nAvailable memory: 1000.00 MB");
    EXPECT_EQ(progress.m_progress.GetPos(), 12);
    driver.availableMemory = uint64_t(2) << 30;
    EXPECT_DOUBLE_EQ(GetUsableMemoryMB(), 1638.4);
    driver.availableMemory.reset();
    // With no memory figure available the result is 0.
    EXPECT_EQ(GetUsableMemoryMB(), 0.0);
}

TEST(MCDlgOpenSeriesProgress, CancelArrivesThroughThePumpAndOtherClicksAreDropped)
{
    CWinTestDriver driver;
    OtherWindow other;
    ASSERT_TRUE(other.Create(4441));
    other.ShowWindow(SW_SHOW);
    MCDlgOpenSeriesProgress progress;
    ASSERT_TRUE(progress.Create(118));
    EXPECT_FALSE(progress.m_bCancel);
    QWidget* otherOk = other.GetDlgItem(IDOK)->GetWidget();
    QWidget* cancel = progress.GetDlgItem(IDCANCEL)->GetWidget();
    // A click elsewhere and a click on Cancel wait in the queue; the pump delivers only Cancel.
    CWinTestDriver::PostClick(otherOk);
    CWinTestDriver::PostClick(cancel);
    PumpMessages();
    EXPECT_EQ(other.commands, 0);
    EXPECT_TRUE(progress.m_bCancel);
    EXPECT_FALSE(cancel->isEnabled());
    // A second Cancel (the button is disabled; Esc still reaches the dialog) changes nothing.
    CWinTestDriver::PostClick(cancel);
    CWinTestDriver::PostKey(progress.GetWidget(), Qt::Key_Escape);
    PumpMessages();
    EXPECT_TRUE(progress.m_bCancel);
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(progress.IsWindowVisible());
    // The cine pump filters nothing.
    CWinTestDriver::PostClick(otherOk);
    EXPECT_FALSE(PumpMessagesUntilQuit());
    // Exactly one: the click dropped earlier was discarded, not held back, or this would be 2.
    EXPECT_EQ(other.commands, 1);
    // Once the progress dialog is gone the ordinary pump delivers clicks again.
    progress.DestroyWindow();
    CWinTestDriver::PostClick(otherOk);
    PumpMessages();
    EXPECT_EQ(other.commands, 2);
}

// In the test above the flag was already set when Esc arrived; here Esc is the only input, so it
// must set the flag itself.
TEST(MCDlgOpenSeriesProgress, EscSetsTheFlagWithoutClosing)
{
    CWinTestDriver driver;
    MCDlgOpenSeriesProgress progress;
    ASSERT_TRUE(progress.Create(118));
    CWinTestDriver::PostKey(progress.GetWidget(), Qt::Key_Escape);
    PumpMessages();
    EXPECT_TRUE(progress.m_bCancel);
    EXPECT_TRUE(progress.IsWindowVisible());
}
