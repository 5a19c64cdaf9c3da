/*
 * Runs four small dialogs as a user would and checks what each hands back to its caller. An answer
 * is queued with the driver before DoModal; it runs while the dialog is open, works the controls
 * by their ids and closes the dialog. Values read from controls are copied into locals of the
 * test, and the dialog's own members are checked after DoModal has returned. Message boxes and
 * help calls are collected by the driver, so the tests can also check what was shown beside the
 * dialog.
 */
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCDlgFileInformation.h"
#include "MCDlgInsertPassword.h"
#include "MCDlgQuestion.h"
#include "MCDlgSelectFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TEST(MCDlgInsertPassword, EmptyPasswordWarnsAndStaysOpen)
{
    CWinTestDriver driver;
    MCDlgInsertPassword dlg;
    QLineEdit* box = nullptr;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            box = qobject_cast<QLineEdit*>(d.GetDlgItem(4502)->GetWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->echoMode(), QLineEdit::Password);
            // Return on an empty box acts as OK: the warning is shown and the dialog stays modal,
            // so the same answer can go on with a second try.
            CWinTestDriver::PressKey(box, Qt::Key_Return);
            EXPECT_TRUE(d.IsModal());
            EXPECT_EQ(box->text(), "");
            box->setText("   ");
            // Three blanks count as a password. They are neither refused as empty nor trimmed, as
            // the check of m_strPassword after DoModal shows.
            d.SendMessage(WM_COMMAND, IDOK);
            // Used: the box no longer holds the password.
            EXPECT_EQ(box->text(), "");
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, u"The password cannot be empty");
    EXPECT_EQ(driver.messages[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(dlg.m_strPassword, u"   ");

    MCDlgInsertPassword cancelled;
    driver.AnswerModal(
        [](CDialog& d)
        {
            qobject_cast<QLineEdit*>(d.GetDlgItem(4502)->GetWidget())->setText("secret");
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // Cancel does not hand over the typed text; the member stays empty although the box held
    // "secret".
    EXPECT_TRUE(cancelled.m_strPassword.IsEmpty());
}

TEST(MCDlgInsertPassword, BandIsPaintedBlueBesideItsText)
{
    CWinTestDriver driver;
    MCDlgInsertPassword dlg;
    QImage shot;
    CString bandText;
    auto check = [&](MCDlgInsertPassword& pw)
    {
        pw.GetTitle(bandText);
        QWidget* band = pw.m_btnTitle.GetWidget();
        ASSERT_NE(band, nullptr);
        // Grabbed while the dialog is open, since the band's widget belongs to it. The image is a
        // copy that can be examined after the dialog has closed.
        shot = band->grab().toImage();
        pw.EndDialog(IDCANCEL);
    };
    ShowModal(driver, dlg, check);
    EXPECT_EQ(bandText, u"Insert Password");
    ASSERT_FALSE(shot.isNull());
    // Left of the centred text and at the band's edge: the band colour; somewhere in the middle: white text.
    EXPECT_EQ(shot.pixelColor(2, shot.height() / 2), QColor(0, 135, 185));
    EXPECT_EQ(shot.pixelColor(8, 3), QColor(0, 135, 185));
    bool white = false;
    // Searches the middle third of the band and stops at the first hit. Smoothed glyph edges blend
    // into the blue, so the exact comparison needs one pixel the text covers fully.
    for (int x = shot.width() / 3; x < 2 * shot.width() / 3 && !white; ++x)
        for (int y = 0; y < shot.height() && !white; ++y)
            white = shot.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_TRUE(white);
}

TEST(MCDlgQuestion, EveryButtonSetsAllFourFlagsAndEscIsNo)
{
    CWinTestDriver driver;
    struct Case
    {
        // The control to click; 0 stands for pressing Esc, which has to give the same result as
        // IDCANCEL.
        int command;
        int result;
        int yes, yesToAll, no, noToAll;
    };
    const Case cases[] = {
        {IDOK, IDOK, 1, 0, 0, 0},     {2400, IDOK, 1, 1, 0, 0},  {IDCANCEL, IDCANCEL, 0, 0, 1, 0},
        {2401, IDCANCEL, 0, 0, 1, 1}, {0, IDCANCEL, 0, 0, 1, 0}, // Esc
    };
    for (const Case& c : cases)
    {
        MCDlgQuestion dlg;
        dlg.m_strQuestion = u"Overwrite the existing file\n/tmp/a.dcm?\n";
        // The starting flags 1, 1, 0, 1 differ from the expected set in every case, so a button
        // that left an old flag standing would be noticed. Yes, for example, has to clear both "to
        // all" flags.
        dlg.m_bYes = dlg.m_bYesToAll = 1;
        dlg.m_bNo = 0;
        dlg.m_bNoToAll = 1;
        QString label;
        CString title;
        driver.AnswerModal(
            [&](CDialog& d)
            {
                label = qobject_cast<QLabel*>(d.GetDlgItem(3112)->GetWidget())->text();
                static_cast<MCDlgQuestion&>(d).GetTitle(title);
                if (c.command)
                    CWinTestDriver::Click(d.GetDlgItem(c.command)->GetWidget());
                else
                    CWinTestDriver::PressKey(d.GetWidget(), Qt::Key_Escape);
            });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.command;
        EXPECT_EQ(label, "Overwrite the existing file\n/tmp/a.dcm?\n");
        EXPECT_EQ(title, g_strAppTitle);
        // Compared as one list in the order yes, yes to all, no, no to all, so a failure prints
        // the four flags together.
        EXPECT_EQ(std::vector<int>({dlg.m_bYes, dlg.m_bYesToAll, dlg.m_bNo, dlg.m_bNoToAll}),
                  std::vector<int>({c.yes, c.yesToAll, c.no, c.noToAll}))
            << c.command;
    }
}

TEST(MCDlgSelectFrame, OffersEveryFrameWithTheActiveOneSelected)
{
    CWinTestDriver driver;
    MCDlgSelectFrame dlg;
    dlg.m_nFrameCount = 3;
    dlg.m_nFrame = 2;
    QStringList entries;
    int selected = -1;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(3066)->GetWidget());
            for (int i = 0; i < combo->count(); ++i)
                entries << combo->itemText(i);
            // Read before the next line changes the choice. The entry chosen last has to come back
            // in m_nFrame after OK.
            selected = combo->currentIndex();
            combo->setCurrentIndex(0);
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(entries, (QStringList{"0", "1", "2"}));
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(dlg.m_nFrame, 0);
}

TEST(MCDlgFileInformation, LongLinesScrollAndHelpShowsItsContext)
{
    CWinTestDriver driver;
    MCDlgFileInformation dlg;
    // CreatePointFont counts in tenths of a point, so 80 is 8 points.
    dlg.m_font.CreatePointFont(80, u"MS Sans Serif");
    dlg.m_nHelpContext = 0x18233;
    // One line of more than 400 characters, which would be broken if wrapping were on, and a
    // second line after a CR LF pair that has to count as a single line break in the box.
    dlg.m_strText = CString(u"Frame 0: ") + CString(u'x', 400) + u"\r\nFrame 1";
    QPlainTextEdit* box = nullptr;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            box = qobject_cast<QPlainTextEdit*>(d.GetDlgItem(2779)->GetWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::NoWrap);
            EXPECT_EQ(box->toPlainText().count('\n'), 1);
            // The requested face is not the one in use: MS Sans Serif is replaced by Liberation
            // Sans.
            EXPECT_EQ(box->font().family(), "Liberation Sans");
            EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
            CWinTestDriver::Click(d.GetDlgItem(3361)->GetWidget());
            d.SendMessage(WM_COMMAND, IDOK);
        });
    dlg.DoModal();
    ASSERT_EQ(driver.helpShown.size(), 1u);
    // The number set in m_nHelpContext reaches the help call unchanged, together with the command
    // for a topic given by its context number.
    EXPECT_EQ(driver.helpShown[0], (std::pair<DWORD, UINT>(0x18233, HH_HELP_CONTEXT)));
}
