// The main window's bars and keys on the offscreen platform: the tools toolbar with its angle drop-down,
// the status-bar prompts of the menu items, the frame selector, and the print accelerator.
#include "CDicomDoc.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CKelmoDicomApp.h"
#include "CLocale.h"
#include "CKelmoDicomView.h"
#include "CMainFrame.h"
#include <QTabWidget>
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "FakePrinters.h"
#include "GuiTestSupport.h"
#include "QtConvert.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
QString Files()
{
    return ScriptFiles("tests/windows/app/make_app_files.py");
}

CString File(const char* name)
{
    return FromQString(Files() + QLatin1Char('/') + QLatin1String(name));
}

struct ShellGuard
{
    ~ShellGuard()
    {
        CLocale::SetCurrentLocale(CLocale::English);
        g_DisplaySwitches = CDisplaySwitches();
        g_nMouseTool = 1;
    }
};

// A key as the window system delivers it, so that the window's shortcuts see it.
void SystemKey(QWidget* pWindow, int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* pFocus = QApplication::focusWidget();
    QTest::keyClick(pFocus ? pFocus : pWindow, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
}
} // namespace

TEST(TarnwickKeys, CtrlPOpensThePrintDialogOfTheSeries)
{
    ProfileScope scope;
    CWinTestDriver driver;
    ShellGuard guard;
    FakePrinters printers;
    printers.Add(u"Office", FakePrinters::Metrics254(190, 277));
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({File("ct3.dcm")}));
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
