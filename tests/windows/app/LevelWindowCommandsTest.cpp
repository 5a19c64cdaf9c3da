// The level/window commands of the viewer: the tool window's toggle, the preset items of the menu from
// the built-ins or the preset file, and presets applied to a rescaled CT.
#include "CDicomDoc.h"
#include "CDicomSeries.h"
#include "CDlgCustomWindows.h"
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "CMenu.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "LevelWindowFile.h"
#include "QtConvert.h"
#include "ShellFolders.h"
#include "ShellTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
// Returns the path of one file made by the script: the folder that ScriptFiles gives, a slash,
// then the name read as UTF-8.
CString WindowFile(const char* name)
{
    return FromQString(ScriptFiles("tests/windows/dialogs/make_level_window_files.py") + QLatin1Char('/') +
                       QString::fromUtf8(name));
}

// Nothing is inserted between folder and file name, so the folder has to end in a separator. Call
// it inside a test body, where the fixture's private profile is in place. A failed folder lookup
// is recorded but does not stop the test.
std::string PresetPath()
{
    CString folder;
    EXPECT_TRUE(GetAppDataFolder(folder));
    return (folder + u"custwin.dat").ToUtf8();
}

// The texts of the "&Level-Window" popup of the main menu.
std::vector<CString> PresetItems(CMainFrame& frame)
{
    std::vector<CString> out;
    // Walks the submenus depth first and knows the right popup by the command of its first item,
    // so neither its title nor its position matters. It is a std::function because the lambda
    // calls itself. The first match ends the search; with no match the list stays empty.
    std::function<bool(CMenu&)> find = [&](CMenu& menu)
    {
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        {
            CMenu* sub = menu.GetSubMenu(i);
            if (!sub) continue;
            if (sub->GetMenuItemCount() > 0 && sub->GetMenuItemID(0) == ID_WINDOW_PRESET_DEFAULT)
            {
                for (int k = 0; k < sub->GetMenuItemCount(); ++k)
                {
                    CString text;
                    sub->GetMenuString(static_cast<UINT>(k), text, MF_BYPOSITION);
                    // A separator has command id 0 and no useful text, so it becomes "-", which
                    // keeps each index equal to the item's position in the popup.
                    out.push_back(sub->GetMenuItemID(k) == 0 ? CString(u"-") : text);
                }
                return true;
            }
            if (find(*sub)) return true;
        }
        return false;
    };
    find(*frame.GetMenu());
    return out;
}

// The drop-down of the level/window tool button, its separators as "-".
QMenu* DropDown(CMainFrame& frame)
{
    for (QAction* a : frame.GetToolBar()->actions())
        if (CFrameWnd::GetActionCommand(a) == 32803) return a->menu<QMenu*>();
    return nullptr;
}

// Written in the same form as PresetItems so that the two lists can be compared directly. A
// missing drop-down gives an empty list, which then fails the comparison.
std::vector<CString> DropDownItems(CMainFrame& frame)
{
    std::vector<CString> out;
    if (QMenu* menu = DropDown(frame))
        for (QAction* a : menu->actions())
            out.push_back(a->isSeparator() ? CString(u"-") : FromQString(a->text()));
    return out;
}

// Reads the text the tool window shows, not the value held by the series. The id must belong to a
// line edit, as the cast result is used unchecked. In these tests 7033 shows the centre and 7034
// the width.
QString Box(CMainFrame& frame, int id)
{
    return qobject_cast<QLineEdit*>(frame.m_dlgLevelWindow.GetDlgItem(id)->GetWidget())->text();
}

// A private profile, the driver and the process-wide state put back, for each test.
class TarnwickLevelWindow : public ShellScope
{
};
} // namespace

TEST_F(TarnwickLevelWindow, BuiltInPresetsFillTheMenuWithoutMakingAFile)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    const std::vector<CString> items = PresetItems(frame);
    // Default, separator and nine presets make 11. This has to be an ASSERT because the lines
    // below index up to 10; preset n sits at index n + 1.
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[0], u"&0. Default\tCtrl+0");
    EXPECT_EQ(items[1], u"-");
    EXPECT_EQ(items[2], u"1. CT - Abdomen");
    EXPECT_EQ(items[3], u"2. CT - Lung");
    EXPECT_EQ(items[10], u"9. US - Low Contrast");
    // The level/window tool button drops down the same list, opened by its arrow only.
    EXPECT_EQ(DropDownItems(frame), items);
    for (QAction* a : frame.GetToolBar()->actions())
        if (CFrameWnd::GetActionCommand(a) == 32803)
        {
            auto* button = qobject_cast<QToolButton*>(frame.GetToolBar()->widgetForAction(a));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
        }
    // Checked after start-up has filled the menu, so using the built-ins alone must not write them
    // to disk.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(PresetPath())));
    // Without a series the preset items are off.
    EXPECT_FALSE(frame.IsCommandEnabled(ID_WINDOW_PRESET_FIRST));

    // The tool window exists hidden; the command shows and hides it.
    ASSERT_NE(frame.m_dlgLevelWindow.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(frame.m_dlgLevelWindow.IsWindowVisible());
    EXPECT_TRUE(frame.IsCommandEnabled(ID_LEVEL_WINDOW_DIALOG));
    EXPECT_EQ(frame.GetCommandCheck(ID_LEVEL_WINDOW_DIALOG), 0);
    EXPECT_TRUE(frame.RunCommand(ID_LEVEL_WINDOW_DIALOG));
    EXPECT_TRUE(frame.m_dlgLevelWindow.IsWindowVisible());
    EXPECT_EQ(frame.GetCommandCheck(ID_LEVEL_WINDOW_DIALOG), 1);
    // The window can be opened with no image loaded, but this control stays disabled then.
    EXPECT_FALSE(frame.m_dlgLevelWindow.GetDlgItem(5804)->IsWindowEnabled());
    // Esc hides it again.
    frame.m_dlgLevelWindow.SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_FALSE(frame.m_dlgLevelWindow.IsWindowVisible());
    app.ExitInstance();
}

TEST_F(TarnwickLevelWindow, PresetsFromTheFileApplyToARescaledCT)
{
    // A file in lower-case magic words with the misspelt lung preset.
    std::vector<uint8_t> bytes = WriteLevelWindows(std::vector<LEVELWINDOW>{
        MakeLevelWindow(u"CT - Lang", -600, 1600), MakeLevelWindow(u"Soft", 40, 400)});
    // Overwrites exactly the first 16 bytes in place, without a terminating zero, so the data
    // behind them stays intact.
    std::memcpy(bytes.data(), "quillmerecustwin", 16);
    {
        // The inner block closes the file, and so flushes it, before the application starts and
        // reads it.
        QFile f(QString::fromStdString(PresetPath()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({WindowFile("lut3a.dcm")}));
    CMainFrame& frame = *app.GetMainFrame();
    // The two presets of the file replace the nine built-ins rather than being added to them, and
    // "CT - Lang" comes out as "CT - Lung".
    EXPECT_EQ(PresetItems(frame),
              (std::vector<CString>{u"&0. Default\tCtrl+0", u"-", u"1. CT - Lung", u"2. Soft"}));
    CDicomSeries* series = app.GetDocument()->GetActiveSeries();
    ASSERT_NE(series, nullptr);
    // The centre of -600 applied below needs an image whose centre range reaches below zero.
    EXPECT_LT(series->GetMinCenter(), 0);
    frame.RunCommand(ID_LEVEL_WINDOW_DIALOG);
    ASSERT_TRUE(frame.IsCommandEnabled(ID_WINDOW_PRESET_FIRST));

    EXPECT_TRUE(frame.RunCommand(ID_WINDOW_PRESET_FIRST));
    EXPECT_EQ(series->GetCurrentCenter(0), -600);
    EXPECT_EQ(Box(frame, 7033), "-600");
    EXPECT_EQ(Box(frame, 7034), "1600");
    // The drop-down's items are the menu's commands.
    ASSERT_EQ(DropDownItems(frame).size(), 4u);
    // Index 3 is the second preset, "Soft", since the default and the separator take 0 and 1.
    DropDown(frame)->actions()[3]->trigger();
    EXPECT_EQ(Box(frame, 7033), "40");
    EXPECT_EQ(Box(frame, 7034), "400");
    EXPECT_EQ(series->GetCurrentWidth(0), 400);
    // An item past the list does nothing; the default brings the header's window back.
    frame.RunCommand(ID_WINDOW_PRESET_FIRST + 1);
    // Only offsets 0 and 1 exist in this two-preset list. The handler is called directly with
    // offset 5, and the width must stay at the 400 set by "Soft".
    frame.OnWindowPreset(ID_WINDOW_PRESET_FIRST + 5);
    EXPECT_EQ(series->GetCurrentWidth(0), 400);
    // Moves the centre to -600 first. "Soft" has centre 40, the same as the header's window, so
    // without this step the checks below would pass even if the default command did nothing.
    frame.RunCommand(ID_WINDOW_PRESET_FIRST);
    EXPECT_TRUE(frame.RunCommand(ID_WINDOW_PRESET_DEFAULT));
    EXPECT_EQ(Box(frame, 7033), "40");
    EXPECT_EQ(series->GetCurrentCenter(0), 40);
    app.ExitInstance();
}

TEST_F(TarnwickLevelWindow, PresetEditorChangesMenuAndFileOnlyOnOk)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    const std::vector<CString> before = PresetItems(frame);
    // Builds the answer for the modal editor: select the first preset, move it down with button
    // 8033, then close with the given button. The selection must come first, as the move acts on
    // it.
    const auto moveFirstDown = [](int button)
    {
        return [button](CDialog& d)
        {
            auto& e = static_cast<CDlgCustomWindows&>(d);
            e.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            d.SendMessage(WM_COMMAND, 8033);
            d.SendMessage(WM_COMMAND, static_cast<WPARAM>(button));
        };
    };
    // The answer is registered before the command runs, because RunCommand does not return until
    // the modal dialog is closed.
    driver.AnswerModal(moveFirstDown(IDCANCEL));
    EXPECT_TRUE(frame.RunCommand(ID_LEVEL_WINDOW_PRESETS));
    EXPECT_EQ(PresetItems(frame), before);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(PresetPath())));

    driver.AnswerModal(moveFirstDown(IDOK));
    EXPECT_TRUE(frame.RunCommand(ID_LEVEL_WINDOW_PRESETS));
    const std::vector<CString> after = PresetItems(frame);
    ASSERT_EQ(after.size(), 11u);
    EXPECT_EQ(after[2], u"1. CT - Lung");
    EXPECT_EQ(after[3], u"2. CT - Abdomen");
    EXPECT_EQ(DropDownItems(frame), after);
    std::vector<LEVELWINDOW> stored;
    LoadLevelWindowsFile(PresetPath(), stored);
    // The file holds the whole list of nine presets, not just the moved one; the default item and
    // the separator belong to the menu alone.
    ASSERT_EQ(stored.size(), 9u);
    EXPECT_EQ(GetLevelWindowTitle(stored[0]), u"CT - Lung");
    // The moved item applies the moved preset.
    EXPECT_EQ(app.m_vLevelWindows[0].nLevel, -500);
    app.ExitInstance();
}
