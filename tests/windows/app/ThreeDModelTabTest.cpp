// The main window's 3D Model tab: its place among the tabs, the tool windows linked to its view and
// shown by their commands only on that tab, the pane button reaching the transfer-function pane, and a
// thumbnail click from the tab going back to the series view.
#include "C3DView.h"
#include "CDicomDoc.h"
#include "CKelmoDicomApp.h"
#include "CKelmoDicomView.h"
#include "CMainFrame.h"
#include "CViewThumbnail.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"

#include <QTabWidget>
#include <gtest/gtest.h>

TEST(Tarnwick3DModelTab, ToolWindowsAndPaneButtonFollowTheTab)
{
    ProfileScope scope;
    CWinTestDriver driver;
    CKelmoDicomApp app;
    const QString ct3 = ScriptFiles("tests/windows/app/make_app_files.py") + "/ct3.dcm";
    ASSERT_TRUE(app.InitInstance({CString(ct3.toStdU16String())}));
    CMainFrame& frame = *app.GetMainFrame();
    CDicomDoc* pDoc = app.GetDocument();
    QTabWidget* pTabs = frame.GetTabView()->GetTabWidget();
    C3DView* pView = frame.GetTabView()->Get3DView();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pTabs->indexOf(pView->GetWidget()), CKelmoDicomView::k3DModelTab);
    EXPECT_EQ(pTabs->tabText(CKelmoDicomView::k3DModelTab), QStringLiteral("3D Model "));
    EXPECT_EQ(pDoc->Get3DView(), static_cast<C3DViewBase*>(pView));
    // The camera window and the view know each other; both tool windows start hidden.
    EXPECT_EQ(frame.m_dlg3DCamera.m_p3DView, static_cast<C3DViewBase*>(pView));
    EXPECT_EQ(pView->m_pDlgCamera, &frame.m_dlg3DCamera);
    EXPECT_FALSE(frame.m_dlg3DCamera.IsWindowVisible());
    EXPECT_FALSE(frame.m_dlg3DBrightness.IsWindowVisible());

    // Off the 3D tab the camera command waits; on it, it shows and hides the window.
    EXPECT_FALSE(frame.IsCommandEnabled(ID_3D_CAMERA));
    pTabs->setCurrentIndex(CKelmoDicomView::k3DModelTab);
    EXPECT_EQ(pDoc->GetActiveView(), static_cast<CDicomDocView*>(pView));
    ASSERT_TRUE(frame.IsCommandEnabled(ID_3D_CAMERA));
    EXPECT_TRUE(frame.RunCommand(ID_3D_CAMERA));
    EXPECT_TRUE(frame.m_dlg3DCamera.IsWindowVisible());
    EXPECT_EQ(frame.GetCommandCheck(ID_3D_CAMERA), 1);
    EXPECT_TRUE(frame.RunCommand(ID_3D_CAMERA));
    EXPECT_FALSE(frame.m_dlg3DCamera.IsWindowVisible());
    // Brightness needs a model to brighten.
    EXPECT_FALSE(frame.IsCommandEnabled(ID_3D_BRIGHTNESS));

    // The pane button of the transfer-function caption toggles the pane.
    ASSERT_FALSE(frame.m_wndTransferFunctionPane.IsVisible());
    pView->OnPaneButton();
    EXPECT_TRUE(frame.m_wndTransferFunctionPane.IsVisible());
    pView->OnPaneButton();
    EXPECT_FALSE(frame.m_wndTransferFunctionPane.IsVisible());

    // A thumbnail clicked while the 3D tab shows: the first click takes the series out of its tile where
    // it is; the next loads it, on the series view's tab.
    pTabs->setCurrentIndex(CKelmoDicomView::k3DModelTab);
    frame.GetThumbnails()->OnThumbnailClicked(0);
    EXPECT_EQ(pTabs->currentIndex(), CKelmoDicomView::k3DModelTab);
    frame.GetThumbnails()->OnThumbnailClicked(0);
    EXPECT_EQ(pTabs->currentIndex(), 0);
    app.ExitInstance();
    EXPECT_EQ(driver.unansweredModals, 0);
}
