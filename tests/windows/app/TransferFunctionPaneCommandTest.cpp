// The main window's transfer-function pane: docked hidden at the start, toggled by its command, and its
// user functions written when the program ends.
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"

#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <gtest/gtest.h>

TEST(TarnwickTransferFunctionPane, CommandTogglesThePaneAndExitKeepsTheUserFunctions)
{
    ProfileScope scope;
    CWinTestDriver driver;
    std::string path;
    {
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame& frame = *app.GetMainFrame();
        CTransferFunctionPane& pane = frame.m_wndTransferFunctionPane;
        ASSERT_NE(pane.GetSafeHwnd(), nullptr);
        QDockWidget* pDock = pane.GetDockWidget();
        ASSERT_NE(pDock, nullptr);
        EXPECT_EQ(frame.GetMainWindow()->dockWidgetArea(pDock), Qt::RightDockWidgetArea);
        EXPECT_EQ(pDock->windowTitle(), QStringLiteral("Transfer Function Pane"));
        EXPECT_FALSE(pane.IsVisible());
        EXPECT_EQ(frame.GetCommandCheck(ID_TRANSFER_FUNCTION_PANE), 0);
        EXPECT_TRUE(frame.RunCommand(ID_TRANSFER_FUNCTION_PANE));
        EXPECT_TRUE(pane.IsVisible());
        EXPECT_EQ(frame.GetCommandCheck(ID_TRANSFER_FUNCTION_PANE), 1);
        // The strip sits on top, the graph below it across the strip's width.
        CRect strip, editor;
        pane.GetToolStrip().GetWindowRect(&strip);
        pane.GetEditor().GetWindowRect(&editor);
        EXPECT_EQ(editor.top, strip.bottom);
        EXPECT_EQ(editor.Width(), strip.Width());
        EXPECT_TRUE(frame.RunCommand(ID_TRANSFER_FUNCTION_PANE));
        EXPECT_FALSE(pane.IsVisible());

        driver.AnswerModal(
            [](CDialog& dlg)
            {
                dlg.SetDlgItemText(7094, u"At exit");
                dlg.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
            });
        pane.NewFunction();
        ASSERT_EQ(pane.m_vFunctions.size(), 19u);
        path = CTransferFunctionPane::GetTransferFunctionsPath();
        // Nothing reaches the file before the program ends.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        app.ExitInstance();
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
}
