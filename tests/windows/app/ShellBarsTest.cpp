// The main window's bars and keys on the offscreen platform: the tools toolbar with its angle drop-down,
// the status-bar prompts of the menu items, the frame selector, and the print accelerator.
#include "CDicomDictionary.h"
#include "CDicomDoc.h"
#include "C3DView.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CKelmoDicomApp.h"
#include "CLocale.h"
#include "CKelmoDicomView.h"
#include "CMainFrame.h"
#include <QTabWidget>
#include "CWinTestDriver.h"
#include "DicomLib.h"
#include "CommandIds.h"
#include "CommandStrings.h"
#include "FakePrinters.h"
#include "GuiTestSupport.h"
#include "MCMFCToolBar.h"
#include "MouseTools.h"
#include "QtConvert.h"
#include "ShellTestSupport.h"

#include <QApplication>
#include <QDockWidget>
#include <QTabWidget>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QImage>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// The shell tests' scope, and the mouse tool put back.
class BarsScope : public ShellScope
{
  protected:
    ~BarsScope() override { g_nMouseTool = 1; }
};
class TarnwickToolsBar : public BarsScope
{
};
class TarnwickStatusBar : public BarsScope
{
};
class TarnwickLanguage : public BarsScope
{
};
class TarnwickStart : public BarsScope
{
};
class TarnwickKeys : public BarsScope
{
};

// A key as the window system delivers it, so that the window's shortcuts see it.
void SystemKey(QWidget* pWindow, int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* pFocus = QApplication::focusWidget();
    QTest::keyClick(pFocus ? pFocus : pWindow, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
}
} // namespace

// The button's place in the bar: the drop-down's own number, else its command; 0 for a separator.
UINT ButtonId(const QAction* pAction)
{
    if (pAction->isSeparator()) return 0;
    const QVariant v = pAction->property("qm_button");
    return v.isValid() ? v.toUInt() : CFrameWnd::GetActionCommand(pAction);
}

TEST_F(TarnwickToolsBar, ButtonsInOrderEachChoosesItsToolAndTheAngleDropDownShowsTheChoice)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({AppFile("ct3.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    pFrame->GetMainWindow()->show();
    QCoreApplication::processEvents();
    QToolBar* pBar = pFrame->GetToolBar(CMainFrame::kToolsBar);
    ASSERT_NE(pBar, nullptr);
    std::vector<UINT> ids;
    for (QAction* pAction : pBar->actions())
        ids.push_back(ButtonId(pAction));
    EXPECT_EQ(ids, (std::vector<UINT>{32802, 32803, 33608, 0, 32804, 32805, 32806, 0, 32835, 33599, 32828, 0,
                                      32819, 32820, 0, 32817, 33736, 33573, 0, 32821, 32822}));

    // A click on each button (the drop-down's own part) chooses its tool and checks that button alone.
    const std::pair<UINT, int> tools[] = {{32802, 1},  {32803, 3},  {33608, 2},  {32804, 25}, {32805, 26},
                                          {32806, 27}, {32835, 31}, {33599, 32}, {32828, 11}, {32819, 21},
                                          {32820, 22}, {32817, 13}, {33736, 14}, {33573, 33}, {32821, 24},
                                          {32822, 23}};
    for (const auto& [id, tool] : tools)
    {
        g_nMouseTool = 1000;
        QAction* pButton = nullptr;
        for (QAction* pAction : pBar->actions())
            if (ButtonId(pAction) == id) pButton = pAction;
        ASSERT_NE(pButton, nullptr) << id;
        QWidget* pWidget = pBar->widgetForAction(pButton);
        ASSERT_NE(pWidget, nullptr) << id;
        // Left of the drop-down's arrow.
        CWinTestDriver::Click(pWidget, QPoint(6, pWidget->height() / 2));
        EXPECT_EQ(g_nMouseTool, tool) << id;
        for (QAction* pAction : pBar->actions())
            if (!pAction->isSeparator())
            {
                EXPECT_EQ(pAction->isChecked(), pAction == pButton) << id << " " << ButtonId(pAction);
            }
    }

    // Choosing an angle tool from the list or the menu puts it on the drop-down, which then runs it.
    QAction* pAngle = nullptr;
    for (QAction* pAction : pBar->actions())
        if (ButtonId(pAction) == 33736) pAngle = pAction;
    ASSERT_NE(pAngle, nullptr);
    ASSERT_NE(pAngle->menu(), nullptr);
    std::vector<UINT> listed;
    for (QAction* pItem : pAngle->menu()->actions())
        listed.push_back(CFrameWnd::GetActionCommand(pItem));
    EXPECT_EQ(listed, (std::vector<UINT>{32818, 33734, 33735}));
    EXPECT_EQ(pAngle->toolTip().isEmpty(), false);
    const QImage firstPicture = pAngle->icon().pixmap(32, 32).toImage();
    pAngle->menu()->actions().at(2)->trigger();
    EXPECT_EQ(g_nMouseTool, 16);
    EXPECT_EQ(CFrameWnd::GetActionCommand(pAngle), 33735u);
    EXPECT_EQ(pFrame->GetShownAngleCommand(), 33735u);
    EXPECT_TRUE(pAngle->isChecked());
    EXPECT_NE(pAngle->icon().pixmap(32, 32).toImage(), firstPicture);
    EXPECT_TRUE(pFrame->RunCommand(33734));
    EXPECT_EQ(CFrameWnd::GetActionCommand(pAngle), 33734u);
    g_nMouseTool = 1;
    pAngle->trigger();
    EXPECT_EQ(g_nMouseTool, 15);
    // Every button has its picture, and its tip names the tool shown.
    for (QAction* pAction : pBar->actions())
        if (!pAction->isSeparator())
        {
            EXPECT_FALSE(pAction->icon().isNull()) << ButtonId(pAction);
        }
    TOOLINFO ti;
    const QRect g = pBar->widgetForAction(pAngle)->geometry();
    EXPECT_EQ(pFrame->GetToolBarControl().OnToolHitTest(CPoint(g.center().x(), g.center().y()), &ti), 33734);
    EXPECT_EQ(ti.lpszText.ToUtf8(), "Angle tool with vertex in 2nd point");
    // A new language keeps the angle shown.
    ASSERT_TRUE(pFrame->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::German)));
    QCoreApplication::processEvents();
    pBar = pFrame->GetToolBar(CMainFrame::kToolsBar);
    bool bShown = false;
    for (QAction* pAction : pBar->actions())
        if (ButtonId(pAction) == 33736) bShown = CFrameWnd::GetActionCommand(pAction) == 33734;
    EXPECT_TRUE(bShown);
    app.ExitInstance();
}

// The menu-bar action that runs nID, searched through the popups.
QAction* MenuAction(QMenu* pMenu, UINT nID, QMenu** ppOwner)
{
    for (QAction* pAction : pMenu->actions())
    {
        if (QMenu* pSub = pAction->menu())
        {
            if (QAction* p = MenuAction(pSub, nID, ppOwner)) return p;
        }
        else if (CFrameWnd::GetActionCommand(pAction) == nID)
        {
            *ppOwner = pMenu;
            return pAction;
        }
    }
    return nullptr;
}

TEST_F(TarnwickStatusBar, HighlightedMenuItemsShowTheirTranslatedPrompt)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({AppFile("ct3.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    QMainWindow* w = pFrame->GetMainWindow();
    w->show();
    ASSERT_TRUE(pFrame->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::French)));
    QCoreApplication::processEvents();
    EXPECT_EQ(pFrame->GetPaneText(0).ToUtf8(), CString(CLocale::LoadText(u"Ready")).ToUtf8());
    struct Case
    {
        UINT id;
        const char16_t* prompt; // English; the pane shows its French row
    } cases[] = {{33112, u"Show the current or all the localizer lines"},
                 {32802, u"Select the Pan Hand tool"},
                 {57607, u"Print the active document"},
                 {32882, u"Display the image with this palette"},
                 {ID_WINDOW_PRESET_DEFAULT, u"Display the image with the default level-window values"}};
    for (const Case& c : cases)
    {
        QMenu* pOwner = nullptr;
        QAction* pAction = nullptr;
        for (QAction* pTop : w->menuBar()->actions())
            if (!pAction && pTop->menu()) pAction = MenuAction(pTop->menu(), c.id, &pOwner);
        ASSERT_NE(pAction, nullptr) << c.id;
        pOwner->popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        pOwner->setActiveAction(pAction);
        QCoreApplication::processEvents();
        const CString shown = pFrame->GetPaneText(0);
        EXPECT_EQ(shown.ToUtf8(), CString(CLocale::LoadText(c.prompt)).ToUtf8()) << c.id;
        // Every prompt here has its French row.
        EXPECT_NE(shown.ToUtf8(), CString(c.prompt).ToUtf8()) << c.id;
        pOwner->hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(pFrame->GetPaneText(0).ToUtf8(), CString(CLocale::LoadText(u"Ready")).ToUtf8()) << c.id;
    }
    // Every item of the main menu has a prompt.
    std::function<void(QMenu*)> all = [&](QMenu* pMenu)
    {
        for (QAction* pAction : pMenu->actions())
            if (pAction->menu())
                all(pAction->menu());
            else if (const UINT nID = CFrameWnd::GetActionCommand(pAction))
            {
                // Shown in French: every prompt has its row.
                const CString english = LoadCommandString(nID);
                const CString shown = pFrame->GetMessageString(nID);
                EXPECT_FALSE(shown.IsEmpty()) << nID;
                EXPECT_NE(shown.ToUtf8(), english.Left(english.Find(u'\n')).ToUtf8()) << nID;
            }
    };
    for (QAction* pTop : w->menuBar()->actions())
        if (pTop->menu()) all(pTop->menu());
    // A toolbar button under the pointer says the same.
    QToolBar* pBar = pFrame->GetToolBar(CMainFrame::kToolsBar);
    pBar->actions().at(1)->hover();
    EXPECT_EQ(pFrame->GetPaneText(0).ToUtf8(), CString(CLocale::LoadText(u"Select the Level-Window tool")).ToUtf8());
    // Clicked, the button's prompt gives way to the idle text; so it does when the pointer leaves the bar.
    CWinTestDriver::Click(pBar->widgetForAction(pBar->actions().at(1)));
    EXPECT_EQ(pFrame->GetPaneText(0).ToUtf8(), CString(CLocale::LoadText(u"Ready")).ToUtf8());
    pBar->actions().at(1)->hover();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(pBar, &leave);
    EXPECT_EQ(pFrame->GetPaneText(0).ToUtf8(), CString(CLocale::LoadText(u"Ready")).ToUtf8());
    app.ExitInstance();
}

TEST_F(TarnwickStatusBar, FrameSelectorShowsAndSetsTheActiveFrameAndTheFrameRange)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({AppFile("ct3.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    CDicomSeries* pSeries = app.GetDocument()->GetActiveSeries();
    ASSERT_NE(pSeries, nullptr);
    ASSERT_EQ(pSeries->GetFrameCount(), 3u);
    QSpinBox* pActive = pFrame->GetActiveFrameBox();
    QSpinBox* pFrom = pFrame->GetRangeFromBox();
    QSpinBox* pTo = pFrame->GetRangeToBox();
    ASSERT_TRUE(pActive && pFrom && pTo);
    EXPECT_TRUE(pActive->isEnabled());
    EXPECT_EQ(pActive->value(), 1);
    EXPECT_EQ(pActive->maximum(), 3);
    EXPECT_EQ(pFrom->value(), 1);
    EXPECT_EQ(pTo->value(), 3);
    // The box moves the active frame; a frame command moves the box.
    pActive->setValue(3);
    EXPECT_EQ(pSeries->GetActiveFrame(), 2);
    EXPECT_EQ(pFrame->GetPaneText(1).ToUtf8(), "Frame 3 / 3");
    EXPECT_TRUE(pFrame->RunCommand(ID_FIRST_FRAME));
    EXPECT_EQ(pActive->value(), 1);
    // The range ends reach the series and never cross.
    pFrom->setValue(2);
    EXPECT_EQ(pSeries->GetFrameRangeFrom(), 1u);
    EXPECT_EQ(pTo->minimum(), 2);
    pTo->setValue(2);
    EXPECT_EQ(pSeries->GetFrameRangeTo(), 1u);
    EXPECT_EQ(pFrom->maximum(), 2);
    pFrame->GetRangeResetButton()->click();
    EXPECT_EQ(pSeries->GetFrameRangeFrom(), 0u);
    EXPECT_EQ(pSeries->GetFrameRangeTo(), 2u);
    EXPECT_EQ(pTo->value(), 3);
    // "Apply To Frame Range" switches the document's annotation and zoom ranges.
    CDicomDoc* pDoc = app.GetDocument();
    const bool bAnnotations = pDoc->m_bApplyAnnotationsToRange, bZoom = pDoc->m_bApplyZoomToRange;
    EXPECT_EQ(pFrame->GetCommandCheck(ID_APPLY_ANNOTATIONS_TO_RANGE), bAnnotations ? 1 : 0);
    EXPECT_TRUE(pFrame->RunCommand(ID_APPLY_ANNOTATIONS_TO_RANGE));
    EXPECT_TRUE(pFrame->RunCommand(ID_APPLY_ZOOM_TO_RANGE));
    EXPECT_EQ(pDoc->m_bApplyAnnotationsToRange, !bAnnotations);
    EXPECT_EQ(pDoc->m_bApplyZoomToRange, !bZoom);
    EXPECT_EQ(pFrame->GetCommandCheck(ID_APPLY_ZOOM_TO_RANGE), bZoom ? 0 : 1);
    // The labels follow the language at once.
    ASSERT_TRUE(pFrame->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::German)));
    QLabel* pTitle = nullptr;
    for (QLabel* p : pFrame->GetMainWindow()->statusBar()->findChildren<QLabel*>())
        if (p->text() == ToQString(CString(CLocale::LoadText(u"Active Frame:")))) pTitle = p;
    EXPECT_NE(pTitle, nullptr);
    app.ExitInstance();
    // The switches reach the options at exit.
    EXPECT_EQ(app.GetProfileInt(u"UserOptions", u"Apply Zoom To Range", 9), bZoom ? 0u : 1u);
}

// A new language shows at once: tabs, panes and the shown level/window window, which stays shown where it
// was and still follows the active series.
TEST_F(TarnwickLanguage, AChosenLanguageReachesTabsPanesAndToolWindowsAtOnce)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({AppFile("ct3.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    QMainWindow* w = pFrame->GetMainWindow();
    w->show();
    ASSERT_TRUE(pFrame->RunCommand(ID_LEVEL_WINDOW_DIALOG));
    ASSERT_TRUE(pFrame->m_dlgLevelWindow.IsWindowVisible());
    pFrame->m_dlgLevelWindow.GetWidget()->move(123, 77);
    const QPoint at = pFrame->m_dlgLevelWindow.GetWidget()->pos();
    ASSERT_TRUE(pFrame->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::German)));
    QCoreApplication::processEvents();
    const auto german = [](const char16_t* key) { return ToQString(CString(CLocale::LoadText(key))); };
    QTabWidget* pTabs = pFrame->GetTabView()->GetTabWidget();
    EXPECT_EQ(pTabs->tabText(pTabs->indexOf(pFrame->GetTabView()->GetImageView()->GetWidget())),
              german(u"Frames "));
    EXPECT_EQ(pTabs->tabText(pTabs->indexOf(pFrame->Get3DView()->GetWidget())), german(u"3D Model "));
    EXPECT_EQ(w->findChild<QDockWidget*>(QStringLiteral("SeriesPane"))->windowTitle(), german(u"Series"));
    CDlgLevelWindow& dlg = pFrame->m_dlgLevelWindow;
    ASSERT_NE(dlg.GetWidget(), nullptr);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetWidget()->pos(), at);
    CString title;
    dlg.GetTitle(title);
    EXPECT_EQ(ToQString(title), german(u"Level - Window"));
    EXPECT_NE(ToQString(title), QStringLiteral("Level - Window"));
    // Still bound to the document: its boxes show the active series' window.
    EXPECT_TRUE(dlg.GetDlgItem(7033)->IsWindowEnabled());
    EXPECT_EQ(pFrame->GetPaneText(1).ToUtf8(), CString(CLocale::LoadText(u"Frame")).ToUtf8() + " 1 / 3");
    app.ExitInstance();
}

TEST_F(TarnwickStart, ReadsTheConfiguredExternalDictionary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.dic"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0009 10A0 LO Site Scanner Room\r\n");
    }
    ASSERT_FALSE(g_clDicomDictionary.HasDescription(0x0009, 0x10A0));
    const struct Case
    {
        int use;
        bool found;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases)
    {
        {
            CKelmoDicomApp profile;
            profile.WriteProfileInt(u"UserOptions", u"Use External Dictionary", c.use);
            profile.WriteProfileString(u"UserOptions", u"External Dictionary", FromQString(path));
        }
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_EQ(g_clDicomDictionary.HasDescription(0x0009, 0x10A0), c.found) << c.use;
        if (c.found)
        {
            EXPECT_EQ(std::string(g_clDicomDictionary.GetDescription(0x0009, 0x10A0).GetString()),
                      "Site Scanner Room");
        }
        app.ExitInstance();
    }
    // The built-in dictionary comes back for the tests after this one.
    g_clDicomDictionary.InitializeDictionary(nullptr);
    g_bUseExtDictionary = false;
    g_strExtDictionaryFile = "";
}

TEST_F(TarnwickKeys, CtrlPOpensThePrintDialogOfTheSeries)
{
    FakePrinters printers;
    printers.Add(u"Office", FakePrinters::Metrics254(190, 277));
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({AppFile("ct3.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    ASSERT_NE(app.GetDocument()->GetActiveSeries(), nullptr);
    QMainWindow* w = pFrame->GetMainWindow();
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QCoreApplication::processEvents();
    // From the window, then from each image tab's view after a click on it, as the user works.
    SystemKey(w, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printers.printDialogs.size(), 1u);
    QTabWidget* pTabs = pFrame->GetTabView()->GetTabWidget();
    for (int nTab = 0; nTab < 3; ++nTab)
    {
        pTabs->setCurrentIndex(nTab);
        QWidget* pView = pTabs->currentWidget();
        CWinTestDriver::Click(pView);
        pView->setFocus();
        QCoreApplication::processEvents();
        SystemKey(w, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(printers.printDialogs.size(), size_t(nTab) + 2) << "tab " << nTab;
    }
    app.ExitInstance();
}
