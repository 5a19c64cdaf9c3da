// The level/window preset editor driven through its buttons: the rows it shows, moves, inserts and
// deletes, what OK writes and what Cancel leaves, and the refusals.
#include "CDicomDoc.h"
#include "CDlgCustomWindows.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "LevelWindowFile.h"
#include "MoveIcons.h"
#include "QtConvert.h"
#include "ShellFolders.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

namespace
{
// EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void. Each test
// that calls this sets up its ProfileScope first.
std::string PresetPath()
{
    CString folder;
    EXPECT_TRUE(GetAppDataFolder(folder));
    return (folder + u"custwin.dat").ToUtf8();
}

// A modifiable copy: the dialog edits the vector behind m_pLevelWindows, and the tests change
// entries of their own.
std::vector<LEVELWINDOW> BuiltIns()
{
    const auto b = BuiltInLevelWindows();
    return {b.begin(), b.end()};
}

// Reads what the list control shows. The overload below derives the same titles from the data, so
// comparing the two tells whether screen and vector agree.
std::vector<CString> Titles(CDlgCustomWindows& d)
{
    std::vector<CString> out;
    for (int i = 0; i < d.m_list.GetItemCount(); ++i)
        out.push_back(d.m_list.GetItemText(i, 0));
    return out;
}

std::vector<CString> Titles(const std::vector<LEVELWINDOW>& list)
{
    std::vector<CString> out;
    for (const LEVELWINDOW& lw : list)
        out.push_back(GetLevelWindowTitle(lw));
    return out;
}

// Sends what a button click sends, control id in the low word and notification in the high one. It
// goes to the dialog itself and is handled before the call returns, so a disabled button does not
// hold it back.
void Press(CDialog& d, int id)
{
    d.SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED));
}

void Select(CDlgCustomWindows& d, std::initializer_list<int> rows)
{
    // Row -1 addresses all rows: the old selection is cleared first, so that exactly the given
    // rows end up selected.
    d.m_list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int r : rows)
        d.m_list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
}

bool Enabled(CDialog& d, int id)
{
    return d.GetDlgItem(id)->IsWindowEnabled() != FALSE;
}
} // namespace

TEST(CDlgCustomWindows, MovesTheFirstSelectedRowAndKeepsTheOthersSelected)
{
    ProfileScope scope;
    CWinTestDriver driver;
    std::vector<LEVELWINDOW> presets = BuiltIns();
    const std::vector<CString> before = Titles(presets);
    CDlgCustomWindows dlg;
    dlg.m_pLevelWindows = &presets;
    auto check = [&](CDlgCustomWindows& e)
    {
        ASSERT_EQ(Titles(e), before);
        EXPECT_EQ(e.m_list.GetItemText(1, 1), u"-500");
        EXPECT_EQ(e.m_list.GetItemText(1, 2), u"1500");
        EXPECT_EQ(e.m_list.GetColumnHeading(0), u"Title");
        // Nothing is selected yet, so Delete is off.
        EXPECT_FALSE(Enabled(e, 8023));

        // Rows 2 and 5 selected: Next moves row 2 down one, row 5 stays selected where it was.
        Select(e, {2, 5});
        Press(e, 8033);
        std::vector<CString> expected = before;
        std::swap(expected[2], expected[3]);
        EXPECT_EQ(Titles(e), expected);
        EXPECT_TRUE(e.m_list.GetItemState(3, LVIS_SELECTED));
        EXPECT_TRUE(e.m_list.GetItemState(5, LVIS_SELECTED));
        EXPECT_EQ(e.m_list.GetSelectedCount(), 2u);
        // The numbers travel with the title: the level of the moved row is now found in row 3.
        EXPECT_EQ(e.m_list.GetItemText(3, 1), u"750");
        // Two rows selected: Delete on, Apply off.
        EXPECT_TRUE(Enabled(e, 8023));
        EXPECT_FALSE(Enabled(e, 8025));

        // Last on the last row and First or Previous on the first do nothing.
        Select(e, {8});
        Press(e, 8034);
        Select(e, {0});
        Press(e, 8032);
        Press(e, 8035);
        EXPECT_EQ(Titles(e), expected);
        // Previous, First and Last on a row in the middle.
        Select(e, {4});
        // One row is followed through three moves, from 4 to 3, then to 0, then to 8. It is
        // selected only once, so each press also relies on the selection having moved along with
        // the row.
        Press(e, 8035);
        EXPECT_EQ(e.m_list.GetItemText(3, 0), expected[4]);
        Press(e, 8032);
        EXPECT_EQ(e.m_list.GetItemText(0, 0), expected[4]);
        Press(e, 8034);
        EXPECT_EQ(e.m_list.GetItemText(8, 0), expected[4]);
        EXPECT_EQ(e.m_list.GetItemCount(), 9);
        Press(e, IDCANCEL);
    };
    EXPECT_EQ(ShowModal(driver, dlg, check), IDCANCEL);
    // Cancel: the list and the file are as they were.
    EXPECT_EQ(Titles(presets), before);
    // None of the moves above may have saved anything on the way; only OK writes the file.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(PresetPath())));
}

TEST(CDlgCustomWindows, OkWritesTheRowsAndRefusesAnEmptyList)
{
    ProfileScope scope;
    CWinTestDriver driver;
    std::vector<LEVELWINDOW> presets = BuiltIns();
    // 40000 lies above the signed 16-bit maximum of 32767. Cut to 16 bits it would come back as
    // -25536, so this value guards the full width on screen and in the file.
    presets[0].nLevel = 40000;
    CDlgCustomWindows dlg;
    dlg.m_pLevelWindows = &presets;
    auto check = [&](CDlgCustomWindows& e)
    {
        EXPECT_EQ(e.m_list.GetItemText(0, 1), u"40000");
        // Insert Window, then Enter on the empty title: the row goes again and the dialog stays.
        QApplication::setActiveWindow(e.GetWidget());
        Press(e, 8024);
        ASSERT_EQ(e.m_list.GetItemCount(), 10);
        ASSERT_NE(e.m_list.GetEditBox(), nullptr);
        EXPECT_TRUE(e.m_list.GetEditBox()->GetWidget()->hasFocus());
        EXPECT_TRUE(e.m_list.GetItemState(9, LVIS_SELECTED));
        CWinTestDriver::PressKey(e.m_list.GetEditBox()->GetWidget(), Qt::Key_Return);
        // Lets events still queued by the key press run before the rows are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(e.m_list.GetItemCount(), 9);
        EXPECT_TRUE(e.IsModal());
        EXPECT_EQ(e.GetWindowText(), u"Window Presets");

        // A new row with a title and numbers typed in its cells.
        Press(e, 8024);
        qobject_cast<QLineEdit*>(e.m_list.GetEditBox()->GetWidget())
            ->setText(QString::fromUtf16(u"Kn\u00f6chel \u20ac"));
        Press(e, IDOK); // Enter: the cell is taken, the dialog stays
        EXPECT_TRUE(e.IsModal());
        e.m_list.SetItemText(9, 1, u"-12");
        e.m_list.SetItemText(9, 2, u"abc");

        // Everything deleted: OK is refused with a message and nothing changes.
        Select(e, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        Press(e, 8023);
        EXPECT_EQ(e.m_list.GetItemCount(), 0);
        Press(e, IDOK);
        EXPECT_TRUE(e.IsModal());
        ASSERT_EQ(driver.messages.size(), 1u);
        EXPECT_EQ(driver.messages[0].text, u"Please keep at least one preset");
        // Deleting works on the rows of the list control; the caller's vector still holds its nine
        // entries after the refusal.
        EXPECT_EQ(presets.size(), 9u);
        Press(e, IDCANCEL);
    };
    EXPECT_EQ(ShowModal(driver, dlg, check), IDCANCEL);
    EXPECT_EQ(presets.size(), 9u);

    // The first dialog was cancelled, so this one starts from the same nine presets, with 40000
    // still in the first.
    CDlgCustomWindows again;
    again.m_pLevelWindows = &presets;
    auto checkAgain = [&](CDlgCustomWindows& e)
    {
        Press(e, 8024);
        qobject_cast<QLineEdit*>(e.m_list.GetEditBox()->GetWidget())
            ->setText(QString::fromUtf16(u"Kn\u00f6chel \u20ac"));
        // Ends the cell edit directly. With the edit box still open, the IDOK below would only
        // take the cell, as in the first dialog, and leave the dialog up.
        e.m_list.OnEndEdit();
        e.m_list.SetItemText(9, 1, u"-12");
        e.m_list.SetItemText(9, 2, u"abc");
        Press(e, IDOK);
    };
    EXPECT_EQ(ShowModal(driver, again, checkAgain), IDOK);
    ASSERT_EQ(presets.size(), 10u);
    std::vector<LEVELWINDOW> stored;
    LoadLevelWindowsFile(PresetPath(), stored);
    ASSERT_EQ(stored.size(), 10u);
    // Compares whole records byte by byte, so the bytes behind a title's terminator and any
    // padding have to survive the file as well.
    EXPECT_EQ(std::memcmp(stored.data(), presets.data(), 10 * sizeof(LEVELWINDOW)), 0);
    EXPECT_EQ(stored[0].nLevel, 40000);
    // Titles are stored in Windows-1252, one byte a character: 0xF6 for the o with umlaut and 0x80
    // for the euro sign. The literal is split because the c that follows would otherwise be read
    // as another hex digit.
    EXPECT_STREQ(stored[9].szTitle, "Kn\xf6"
                                    "chel \x80");
    EXPECT_EQ(stored[9].nLevel, -12);
    // Text that is no number, here "abc", is stored as 0.
    EXPECT_EQ(stored[9].nWindow, 0);
    // The first entry is left out because its level was changed above; the other eight must equal
    // the built-ins.
    EXPECT_EQ(std::memcmp(stored.data() + 1, BuiltInLevelWindows().data() + 1, 8 * sizeof(LEVELWINDOW)), 0);
}

TEST(CDlgCustomWindows, AReadOnlyFileStaysAndTheFailureIsSaid)
{
    ProfileScope scope;
    CWinTestDriver driver;
    std::vector<LEVELWINDOW> presets = BuiltIns();
    const std::string path = PresetPath();
    // The file has to exist before it can be made read-only, and its single entry differs from the
    // nine that OK tries to write.
    ASSERT_TRUE(SaveLevelWindowsFile(path, std::vector<LEVELWINDOW>{MakeLevelWindow(u"Old", 1, 2)}));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    CDlgCustomWindows dlg;
    dlg.m_pLevelWindows = &presets;
    driver.AnswerModal([](CDialog& d) { Press(d, IDOK); });
    // A failed write does not hold the dialog open: it reports the failure and still ends with
    // IDOK.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, u"The level-window presets could not be written");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. Mode 0444 shows that the failed save did not loosen the
    // permissions either.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    // The list in memory keeps what the user confirmed.
    EXPECT_EQ(presets.size(), 9u);
}

TEST(CDlgCustomWindows, ApplyWindowNeedsOneRowAndADocument)
{
    ProfileScope scope;
    CWinTestDriver driver;
    std::vector<LEVELWINDOW> presets = BuiltIns();
    {
        // No document: Apply stays off.
        CDlgCustomWindows dlg;
        dlg.m_pLevelWindows = &presets;
        driver.AnswerModal(
            [&](CDialog& d)
            {
                // Exactly one row is selected, so the missing document is the only thing left that
                // keeps Apply off.
                Select(static_cast<CDlgCustomWindows&>(d), {1});
                Press(d, 8033);
                EXPECT_FALSE(Enabled(d, 8025));
                Press(d, IDCANCEL);
            });
        dlg.DoModal();
    }
    // The document is not handed to the dialog; its existence alone makes the difference to the
    // block above.
    CDicomDoc doc;
    int applied = 0;
    doc.m_fnWindowLevelChanged = [&applied] { ++applied; };
    CDlgCustomWindows dlg;
    dlg.m_pLevelWindows = &presets;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            Select(static_cast<CDlgCustomWindows&>(d), {1});
            Press(d, 8033); // any command refreshes the buttons
            EXPECT_TRUE(Enabled(d, 8025));
            Press(d, 8025);
            // Apply takes effect at once, while the dialog is still open, and a later Cancel does
            // not alter the count.
            EXPECT_EQ(applied, 1);
            EXPECT_TRUE(d.IsModal());
            Press(d, IDCANCEL);
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Without a list to edit the dialog does not open.
    CDlgCustomWindows none;
    EXPECT_EQ(none.DoModal(), -1);
}

TEST(CDlgCustomWindows, MoveButtonIconsAreFourDistinctPictures)
{
    std::vector<QImage> images;
    for (UINT id : {IDI_MOVE_FIRST, IDI_MOVE_LAST, IDI_MOVE_NEXT, IDI_MOVE_PREVIOUS})
    {
        const QIcon icon = LoadMoveIcon(id);
        ASSERT_FALSE(icon.isNull()) << id;
        // Icons are rendered to images because QImage compares pixel contents, while QIcon has no
        // comparison.
        images.push_back(icon.pixmap(16, 16).toImage());
    }
    for (size_t i = 0; i < images.size(); ++i)
        for (size_t k = i + 1; k < images.size(); ++k)
            EXPECT_NE(images[i], images[k]) << i << " " << k;
    // An id outside the four yields a null icon, not one of the other pictures.
    EXPECT_TRUE(LoadMoveIcon(619).isNull());
    EXPECT_TRUE(LoadMoveIcon(624).isNull());
}
