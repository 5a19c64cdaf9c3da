// The viewer's main window: the translated menus with their accelerators, the toolbar, the status bar
// with the frame and series counters, the tabbed view and the series thumbnail strip.
#pragma once

#include "CDlg3DBrightness.h"
#include "CDlg3DCamera.h"
#include "CDlgLevelWindow.h"
#include "CFrameWnd.h"
#include "CTransferFunctionPane.h"
#include "MCMFCToolBar.h"
#include "MCTreeDicomDir.h"

#include <memory>

class C3DView;
class CDicomDoc;
class CDicomDocView;
class CKelmoDicomView;
class CViewThumbnail;
class QLabel;
class QPushButton;
class QSpinBox;

class CMainFrame : public CFrameWnd
{
  public:
    explicit CMainFrame(CDicomDoc* pDoc);
    ~CMainFrame() override;

    // Makes the window, its bars, the tab view and the thumbnail strip; FALSE on failure.
    BOOL Create();
    // Loads the main menu, translates it into the interface language and shows it.
    void LoadMenus();
    // Refreshes the thumbnails, the toolbar and the status bar's counters for the active series.
    void UpdateSeriesStatus(bool bRelayout);

    CKelmoDicomView* GetTabView() const { return m_pTabView.get(); }
    CViewThumbnail* GetThumbnails() const { return m_pThumbnails.get(); }
    // The tools toolbar (bar 0: the mouse tools with the angle drop-down) and the standard one (bar 1:
    // opening and the frame steps), with their tooltips.
    static constexpr int kToolsBar = 0;
    static constexpr int kStandardBar = 1;
    // The angle drop-down's place among the tools toolbar's buttons.
    static constexpr UINT ID_ANGLE_TOOLS = 33736;
    MCMFCToolBar& GetToolBarControl() { return m_wndToolBar; }
    MCMFCToolBar& GetStandardBarControl() { return m_wndStandardBar; }
    // The interface language changed (the menus are rebuilt already): the tabs, panes and the tool windows
    // show the new language at once; a shown tool window stays where it is.
    void OnLanguageChanged();
    // The docked panes stand on the side the reading starts from: the left and right dock areas trade
    // places when the layout direction changes (Qt keeps them where they were put).
    void MirrorDockAreas();
    // A tool command chose a mouse tool: the angle drop-down shows the angle tool last chosen, and the
    // buttons show which tool is on.
    void OnMouseToolChanged();
    // The status bar's frame selector: the active frame and the frame range of the active series, counted
    // from 1; the range is what "Apply To Frame Range" and the range boxes of the dialogs reach.
    QSpinBox* GetActiveFrameBox() const { return m_pActiveFrameBox; }
    QSpinBox* GetRangeFromBox() const { return m_pRangeFromBox; }
    QSpinBox* GetRangeToBox() const { return m_pRangeToBox; }
    QPushButton* GetRangeResetButton() const { return m_pRangeReset; }

    // The command the angle drop-down runs when pressed: the angle tool it shows.
    UINT GetShownAngleCommand() const { return m_nAngleCommand; }

    // "&Tiles Layout...": the grid of the active view, a series view or a frames view.
    void OnTilesLayout();
    CDicomDocView* GetLayoutView() const;

    // The command's prompt (its string before the newline) in the interface language; "Ready" when idle.
    CString GetMessageString(UINT nID) const override;
    CString GetIdleMessage() const override;

    // Closing the window ends the program through the application object.
    void OnClose() override;

    // 41000 applies the series' default window, 41001 + i the i-th level/window preset.
    void OnWindowPreset(UINT nID);

    // The document's 3D view when it lies in this window's tab view; null otherwise.
    C3DView* Get3DView() const;

    // The 3D model's tool windows, modeless and hidden until 33176 and 33193 show them.
    CDlg3DBrightness m_dlg3DBrightness;
    CDlg3DCamera m_dlg3DCamera;
    // The modeless level/window tool window, hidden until command 33115 shows it.
    CDlgLevelWindow m_dlgLevelWindow;
    // The DICOMDIR pane: the directory of the active series with its series, without images.
    MCTreeDicomDir m_wndDicomDirTree;
    // The docked transfer-function pane, hidden until command 33130 shows it; its functions reach the
    // file when the frame goes.
    CTransferFunctionPane m_wndTransferFunctionPane;

  protected:
    // The palette commands show as entries with their colour strips.
    void OnShowPopupMenu(QMenu* pMenu) override;

  private:
    // The direction the dock areas were last laid out for.
    bool m_bDocksFromTheRight = false;
    void OnFileOpen();
    void CreateFrameSelector();
    // The selector shows the active series; its labels follow the interface language.
    void UpdateFrameSelector();
    void TranslateFrameSelector();
    void OnSelectFrame();
    void OnFileInformation();
    // Puts a separator and one numbered item per preset behind "&0. Default" of the level/window popup;
    // returns that popup, or null when the menu has none.
    CMenu* InsertWindowPresets(CMenu& menu);
    // Runs the preset editor; after OK the menus show the new presets.
    void OnLevelWindowPresets();
    // Shows a hidden tool window, hides a shown one.
    static void ToggleToolWindow(CWnd& wnd);
    // Whether the 3D Model tab is the one shown (always, for a 3D view outside the tab view).
    bool Is3DModelTabShown() const;

    CDicomDoc* m_pDoc;
    std::unique_ptr<CKelmoDicomView> m_pTabView;
    std::unique_ptr<CViewThumbnail> m_pThumbnails;
    MCMFCToolBar m_wndToolBar;
    MCMFCToolBar m_wndStandardBar;
    UINT m_nAngleCommand = 32818;
    QLabel* m_pSelectorTitle = nullptr;
    QLabel* m_pActiveFrameLabel = nullptr;
    QLabel* m_pRangeFromLabel = nullptr;
    QLabel* m_pRangeToLabel = nullptr;
    QSpinBox* m_pActiveFrameBox = nullptr;
    QSpinBox* m_pRangeFromBox = nullptr;
    QSpinBox* m_pRangeToBox = nullptr;
    QPushButton* m_pRangeReset = nullptr;
};
