#include "CMainFrame.h"

#include "C3DView.h"
#include "ITransferFunctionView.h"
#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDocumentCommands.h"
#include "CFileContentsCommand.h"
#include "CDicomSeriesView.h"
#include "CDlgCustomWindows.h"
#include "COpenFilePreview.h"
#include "MCFileDialog.h"
#include "CDlgTilesLayout.h"
#include "CDlgWaitProgress.h"
#include "CKelmoDicomApp.h"
#include "CKelmoDicomView.h"
#include "CLocale.h"
#include "CMenu.h"
#include "CViewThumbnail.h"
#include "CommandIds.h"
#include "CommandStrings.h"
#include "DisplayColourMaps.h"
#include "MCPaletteMenuItem.h"
#include "MCDlgFileInformation.h"
#include "MCDlgSelectFrame.h"
#include "QtConvert.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMainWindow>
#include <QTabWidget>

namespace
{
constexpr UINT IDR_MAINFRAME = 128;

CString Text(const char16_t* key)
{
    return CString(CLocale::LoadText(key));
}

// The document's progress window: the modeless wait notice over the main window.
class DocProgress : public CDicomDoc::IProgress
{
  public:
    DocProgress(CWnd* pParent, const CString& strTitle, int nCount)
    {
        m_dlg.Create(1005, pParent);
        m_dlg.SetTitle(CString(CLocale::LoadText(strTitle.GetString())));
        m_dlg.m_progress.SetRange32(0, nCount);
        m_dlg.m_nCount = nCount;
        m_dlg.ShowWindow(SW_SHOW);
    }
    ~DocProgress() override { m_dlg.DestroyWindow(); }
    void SetStep(int nStep) override
    {
        m_dlg.m_nStep = nStep;
        m_dlg.OnRefresh();
    }

  private:
    CDlgWaitProgress m_dlg;
};
} // namespace

CMainFrame::CMainFrame(CDicomDoc* pDoc) : m_pDoc(pDoc)
{
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    // One load at a time: opening waits until the disc being read is in.
    MapUpdateCommandUI(ID_FILE_OPEN,
                       [](CCmdUI* pUI)
                       {
                           CKelmoDicomApp* pApp = GetKelmoApp();
                           pUI->Enable(!pApp || !pApp->AreSeriesThreadsRunning());
                       });
    MapCommand(ID_APP_EXIT, [this] { SendMessage(WM_CLOSE); });
    MapCommand(ID_SELECT_FRAME, [this] { OnSelectFrame(); });
    MapUpdateCommandUI(ID_SELECT_FRAME,
                       [this](CCmdUI* pUI)
                       {
                           CDicomSeries* p = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
                           pUI->Enable(p && p->GetFrameCount() > 1);
                       });
    MapCommand(ID_FILE_INFORMATION, [this] { OnFileInformation(); });
    // The value dialog commands act on the document's active series.
    const auto onDocument = [this](void (*command)(CDicomDoc&))
    {
        return [this, command]
        {
            if (m_pDoc) command(*m_pDoc);
        };
    };
    MapCommand(ID_IMAGE_SIZE, onDocument(&CDocumentCommands::OnImageSize));
    MapCommand(ID_FILE_CONTENTS, onDocument(&CFileContentsCommand::OnFileContents));
    MapCommand(ID_MOVIE_OPTIONS, onDocument(&CDocumentCommands::OnMovieOptions));
    MapCommand(ID_SET_ACTIVE_US_REGION, onDocument(&CDocumentCommands::OnSetActiveUSRegion));
    MapCommand(ID_PIXEL_SPACING_SETUP, onDocument(&CDocumentCommands::OnPixelSpacingSliceThickness));
    MapCommand(ID_LEVEL_WINDOW_DIALOG,
               [this]
               {
                   if (m_dlgLevelWindow.GetSafeHwnd())
                       m_dlgLevelWindow.ShowWindow(m_dlgLevelWindow.IsWindowVisible() ? SW_HIDE : SW_SHOW);
               });
    MapUpdateCommandUI(ID_LEVEL_WINDOW_DIALOG,
                       [this](CCmdUI* pUI)
                       {
                           pUI->Enable(m_dlgLevelWindow.GetSafeHwnd() != nullptr);
                           pUI->SetCheck(m_dlgLevelWindow.GetSafeHwnd() &&
                                         m_dlgLevelWindow.IsWindowVisible());
                       });
    MapCommand(ID_TRANSFER_FUNCTION_PANE,
               [this]
               {
                   if (m_wndTransferFunctionPane.GetSafeHwnd()) m_wndTransferFunctionPane.TogglePane();
               });
    MapUpdateCommandUI(ID_TRANSFER_FUNCTION_PANE,
                       [this](CCmdUI* pUI) { pUI->SetCheck(m_wndTransferFunctionPane.IsVisible()); });
    MapCommand(ID_LEVEL_WINDOW_PRESETS, [this] { OnLevelWindowPresets(); });
    MapCommand(ID_3D_BRIGHTNESS,
               [this]
               {
                   if (m_dlg3DBrightness.GetSafeHwnd()) ToggleToolWindow(m_dlg3DBrightness);
               });
    MapUpdateCommandUI(
        ID_3D_BRIGHTNESS,
        [this](CCmdUI* pUI)
        {
            const C3DView* pView = Get3DView();
            const auto shows = [pView](int nMode)
            {
                const MCWnd3D* p = pView ? pView->GetModelWindow(nMode) : nullptr;
                return p && p->IsWindowVisible();
            };
            pUI->Enable(m_dlg3DBrightness.GetSafeHwnd() && pView &&
                        (shows(C3DViewBase::kModelTransferFunction) || shows(C3DViewBase::kModelMIP)) &&
                        Is3DModelTabShown());
            pUI->SetCheck(m_dlg3DBrightness.GetSafeHwnd() && m_dlg3DBrightness.IsWindowVisible());
        });
    MapCommand(ID_3D_CAMERA,
               [this]
               {
                   if (m_dlg3DCamera.GetSafeHwnd()) ToggleToolWindow(m_dlg3DCamera);
               });
    MapUpdateCommandUI(ID_3D_CAMERA,
                       [this](CCmdUI* pUI)
                       {
                           pUI->Enable(m_dlg3DCamera.GetSafeHwnd() && Get3DView() && Is3DModelTabShown());
                           pUI->SetCheck(m_dlg3DCamera.GetSafeHwnd() && m_dlg3DCamera.IsWindowVisible());
                       });

    MapCommand(ID_TILES_LAYOUT, [this] { OnTilesLayout(); });
    MapUpdateCommandUI(ID_TILES_LAYOUT, [this](CCmdUI* pUI)
                       { pUI->Enable(CDlgTilesLayout::GetSection(GetLayoutView()) != nullptr); });
    MapCommandRange(ID_WINDOW_PRESET_DEFAULT, ID_WINDOW_PRESET_LAST,
                    [this](UINT nID) { OnWindowPreset(nID); });
    MapUpdateCommandUIRange(ID_WINDOW_PRESET_DEFAULT, ID_WINDOW_PRESET_LAST,
                            [this](CCmdUI* pUI)
                            {
                                CDicomSeries* p = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
                                CDicomFrame* pFrame = p ? p->GetFrame() : nullptr;
                                pUI->Enable(pFrame && pFrame->GetImage());
                            });
}

CMainFrame::~CMainFrame()
{
    if (m_pDoc)
    {
        m_pDoc->m_fnUpdateSeriesStatus = nullptr;
        m_pDoc->m_fnWindowLevelChanged = nullptr;
        m_pDoc->m_fnBeginProgress = nullptr;
    }
    // The tool windows go with the window; the brightness window stores its value then.
    if (C3DView* pView = Get3DView())
    {
        pView->m_pDlgCamera = nullptr;
        pView->m_pDlgBrightness = nullptr;
        pView->m_fnEditorFunction = nullptr;
        pView->m_fnInvalidateEditor = nullptr;
        pView->m_fnPaneButton = nullptr;
    }
    m_dlg3DCamera.m_p3DView = nullptr;
    if (m_dlg3DBrightness.GetSafeHwnd()) m_dlg3DBrightness.DestroyWindow();
    if (m_dlg3DCamera.GetSafeHwnd()) m_dlg3DCamera.DestroyWindow();
    // The views go before the window that holds their widgets.
    m_pTabView.reset();
}

BOOL CMainFrame::Create()
{
    if (!CreateFrame(g_strAppTitle)) return FALSE;
    QMainWindow* w = GetMainWindow();
    w->resize(1280, 900);
    m_pTabView = std::make_unique<CKelmoDicomView>(m_pDoc, this);
    if (!m_pTabView->Create(w)) return FALSE;
    w->setCentralWidget(m_pTabView->GetTabWidget());
    m_pThumbnails = std::make_unique<CViewThumbnail>(m_pDoc);
    auto* pDock = new QDockWidget(ToQString(Text(u"Series")), w);
    pDock->setObjectName(QStringLiteral("SeriesPane"));
    pDock->setWidget(m_pThumbnails->Create(pDock));
    pDock->setFeatures(QDockWidget::DockWidgetMovable);
    w->addDockWidget(Qt::LeftDockWidgetArea, pDock);
    if (CDicomSeriesView* pSeriesView = m_pTabView->GetSeriesView())
    {
        m_pThumbnails->SetViews(pSeriesView, {m_pTabView->GetImageView()});
        m_pThumbnails->m_fnFirstTab = [this]
        {
            if (QTabWidget* pTabs = m_pTabView->GetTabWidget()) pTabs->setCurrentIndex(0);
        };
        pSeriesView->m_fnInvalidateStrip = [pDock]
        {
            if (QWidget* pStrip = pDock->widget()) pStrip->update();
        };
    }
    auto* pDirDock = new QDockWidget(ToQString(Text(u"DICOMDIR")), w);
    pDirDock->setObjectName(QStringLiteral("DicomDirPane"));
    m_wndDicomDirTree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                 TVS_SHOWSELALWAYS,
                             pDirDock, 3000);
    pDirDock->setWidget(m_wndDicomDirTree.GetWidget());
    pDirDock->setFeatures(QDockWidget::DockWidgetMovable);
    w->addDockWidget(Qt::LeftDockWidgetArea, pDirDock);
    // The pane and its editor reach the 3D view through the document.
    m_wndTransferFunctionPane.Set3DViewSource(
        [this]() -> ITransferFunctionView*
        { return m_pDoc ? dynamic_cast<ITransferFunctionView*>(m_pDoc->Get3DView()) : nullptr; });
    m_wndTransferFunctionPane.Create(Text(u"Transfer Function Pane"), this, CRect(0, 0, 400, 360), TRUE,
                                     ID_TRANSFER_FUNCTION_PANE, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    SetStatusPanes(3);
    LoadMenus();
    m_dlgLevelWindow.Create(1040, this);
    if (m_pDoc)
    {
        m_pDoc->m_fnUpdateSeriesStatus = [this](bool bRelayout) { UpdateSeriesStatus(bRelayout); };
        m_pDoc->m_fnWindowLevelChanged = [this]() { m_dlgLevelWindow.SetDocument(m_pDoc); };
        m_pDoc->m_fnBeginProgress = [this](const CString& strTitle, int nCount) {
            return std::unique_ptr<CDicomDoc::IProgress>(
                std::make_unique<DocProgress>(this, strTitle, nCount));
        };
    }
    // The 3D tool windows have no parent: they stay where they are put when the main window moves.
    m_dlg3DBrightness.m_pDoc = m_pDoc;
    m_dlg3DBrightness.Create(1044, nullptr);
    m_dlg3DCamera.Create(1054, nullptr);
    if (QWidget* pCamera = m_dlg3DCamera.GetWidget()) pCamera->move(220, 120);
    if (C3DViewBase* p3DView = m_pDoc ? m_pDoc->Get3DView() : nullptr)
    {
        m_dlg3DCamera.m_p3DView = p3DView;
        if (C3DView* pView = Get3DView())
        {
            pView->m_pDlgCamera = &m_dlg3DCamera;
            pView->m_pDlgBrightness = &m_dlg3DBrightness;
        }
    }
    // The transfer-function model renders through the pane's function; the pane button toggles the pane.
    if (C3DView* pView = Get3DView())
    {
        pView->m_fnEditorFunction = [this] { return &m_wndTransferFunctionPane.GetEditedFunction(); };
        pView->m_fnInvalidateEditor = [this]
        {
            CWndTransferFunction& editor = m_wndTransferFunctionPane.GetEditor();
            if (editor.GetSafeHwnd()) editor.Invalidate(FALSE);
        };
        pView->m_fnPaneButton = [this] { SendMessage(WM_COMMAND, ID_TRANSFER_FUNCTION_PANE); };
    }
    UpdateSeriesStatus(true);
    return TRUE;
}

void CMainFrame::LoadMenus()
{
    auto pMenu = std::make_unique<CMenu>();
    if (!pMenu->LoadMenu(IDR_MAINFRAME)) return;
    CLocale::TranslateMenu(*pMenu);
    CMenu* pPresets = InsertWindowPresets(*pMenu);
    SetMenu(std::move(pMenu));
    SetToolBarButtons({{ID_FILE_OPEN, Text(u"Open")},
                       {0, CString()},
                       {32802, Text(u"Pan Hand")},
                       {32803, Text(u"Level-Window")},
                       {33608, Text(u"Frame Browser")},
                       {0, CString()},
                       {32804, Text(u"Zoom In/Out")},
                       {32805, Text(u"Zoom Window")},
                       {32806, Text(u"Dynamic Zoom")},
                       {0, CString()},
                       {ID_FIRST_FRAME, Text(u"First Frame")},
                       {ID_PREVIOUS_FRAME, Text(u"Previous Frame")},
                       {ID_NEXT_FRAME, Text(u"Next Frame")},
                       {ID_LAST_FRAME, Text(u"Last Frame")}});
    // The level/window button offers the same presets as the menu.
    if (pPresets) SetToolBarButtonMenu(32803, *pPresets);
    m_wndToolBar.m_fnCommandString = &LoadCommandString;
    m_wndToolBar.AttachToFrame(this);
    if (GetMainWindow()) GetMainWindow()->setWindowTitle(ToQString(g_strAppTitle));
}

void CMainFrame::OnShowPopupMenu(QMenu* pMenu)
{
    for (QAction* pAction : pMenu->actions())
    {
        const UINT nID = GetActionCommand(pAction);
        if (nID >= ID_PALETTE_FIRST && nID <= ID_PALETTE_LAST)
            MCPaletteMenuItem::InsertIntoMenu(pMenu, pAction,
                                              GetDisplayColourMap(static_cast<int>(nID - ID_PALETTE_FIRST)));
    }
}

CMenu* CMainFrame::InsertWindowPresets(CMenu& menu)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
    {
        CMenu* pSub = menu.GetSubMenu(i);
        if (!pSub) continue;
        if (pSub->GetMenuItemCount() > 0 && pSub->GetMenuItemID(0) == ID_WINDOW_PRESET_DEFAULT)
        {
            const CKelmoDicomApp* pApp = GetKelmoApp();
            const size_t n = pApp ? std::min<size_t>(pApp->m_vLevelWindows.size(),
                                                     ID_WINDOW_PRESET_LAST - ID_WINDOW_PRESET_FIRST + 1)
                                  : 0;
            pSub->InsertMenu(1, MF_BYPOSITION | MF_SEPARATOR, 0, u"");
            for (size_t k = 0; k < n; ++k)
            {
                CString text;
                text.Format(u"%ld. %s", static_cast<long>(k + 1),
                            GetLevelWindowTitle(pApp->m_vLevelWindows[k]).GetString());
                pSub->InsertMenu(static_cast<UINT>(k + 2), MF_BYPOSITION | MF_STRING,
                                 ID_WINDOW_PRESET_FIRST + k, text);
            }
            return pSub;
        }
        if (CMenu* pFound = InsertWindowPresets(*pSub)) return pFound;
    }
    return nullptr;
}

void CMainFrame::OnLevelWindowPresets()
{
    CKelmoDicomApp* pApp = GetKelmoApp();
    if (!pApp) return;
    CDlgCustomWindows dlg;
    dlg.m_pLevelWindows = &pApp->m_vLevelWindows;
    // The menu lists the presets anew, translated again.
    if (dlg.DoModal() == IDOK) LoadMenus();
}

void CMainFrame::OnWindowPreset(UINT nID)
{
    if (!m_pDoc) return;
    if (nID == ID_WINDOW_PRESET_DEFAULT)
    {
        m_pDoc->ResetWindowLevel();
        return;
    }
    const CKelmoDicomApp* pApp = GetKelmoApp();
    const size_t i = nID - ID_WINDOW_PRESET_FIRST;
    if (!pApp || i >= pApp->m_vLevelWindows.size()) return;
    m_pDoc->ChangeWindowLevel(pApp->m_vLevelWindows[i].nLevel, pApp->m_vLevelWindows[i].nWindow);
}

void CMainFrame::UpdateSeriesStatus(bool)
{
    if (m_pThumbnails) m_pThumbnails->Refresh();
    UpdateToolBar();
    m_dlgLevelWindow.SetDocument(m_pDoc);
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
    m_wndDicomDirTree.SetDicomDir(pSeries ? pSeries->GetDicomDir() : nullptr, true, false);
    if (!pSeries)
    {
        SetPaneText(1, CString());
        SetPaneText(2, CString());
        return;
    }
    const auto counter = [](const char16_t* key, long long n, long long m)
    { return Text(key) + CString::FromUtf8(" " + std::to_string(n) + " / " + std::to_string(m)); };
    SetPaneText(1, counter(u"Frame", pSeries->GetActiveFrame() + 1,
                           static_cast<long long>(pSeries->GetFrameCount())));
    SetPaneText(2, counter(u"Series", m_pDoc->GetActiveSeriesIndex() + 1, m_pDoc->GetSeriesCount()));
}

void CMainFrame::OnClose()
{
    if (CKelmoDicomApp* pApp = GetKelmoApp())
        pApp->OnMainFrameClose();
    else if (GetWidget())
        GetWidget()->hide();
}

void CMainFrame::OnFileOpen()
{
    MCFileDialog dlg(
        TRUE, nullptr, nullptr, 0,
        u"DICOM Files (*.dcm)|*.dcm|DICOMDIR|DICOMDIR|Zip Files (*.zip)|*.zip|All Files (*.*)|*||", this);
    dlg.m_fnReadFile = &COpenFilePreview::Read;
    dlg.m_strPreviewText = Text(u"Preview");
    dlg.m_strInitialFolder = AfxGetApp()->GetProfileString(u"Settings", u"Open File Path", u"");
    if (dlg.DoModal() != IDOK) return;
    AfxGetApp()->WriteProfileString(u"Settings", u"Open File Path", dlg.GetFolderPath() + u"/");
    if (CKelmoDicomApp* pApp = GetKelmoApp())
        if (pApp->OpenPath(dlg.GetPathName())) pApp->WaitForSeriesThreads();
}

void CMainFrame::OnSelectFrame()
{
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
    if (!pSeries || pSeries->GetFrameCount() < 2) return;
    MCDlgSelectFrame dlg;
    dlg.m_nFrameCount = static_cast<int>(pSeries->GetFrameCount());
    dlg.m_nFrame = pSeries->GetActiveFrame();
    if (dlg.DoModal() != IDOK) return;
    m_pDoc->SetActiveFrame(dlg.m_nFrame);
    m_pDoc->RedrawImageViews(false);
    UpdateSeriesStatus(false);
}

void CMainFrame::OnFileInformation()
{
    if (!m_pDoc || !m_pDoc->GetActiveSeries()) return;
    MCDlgFileInformation dlg;
    dlg.m_strText = m_pDoc->GetFileInformationText();
    dlg.m_nHelpContext = 0x18233;
    dlg.m_font.CreatePointFont(80, u"MS Sans Serif");
    dlg.DoModal();
}

CDicomDocView* CMainFrame::GetLayoutView() const
{
    CDicomDocView* pView = m_pDoc ? m_pDoc->GetActiveView() : nullptr;
    return CDlgTilesLayout::GetSection(pView) ? pView : nullptr;
}

void CMainFrame::OnTilesLayout()
{
    if (CDicomDocView* pView = GetLayoutView())
    {
        CDlgTilesLayout dlg(pView);
        dlg.DoModal();
    }
}

C3DView* CMainFrame::Get3DView() const
{
    return m_pTabView ? m_pTabView->Get3DView() : nullptr;
}

bool CMainFrame::Is3DModelTabShown() const
{
    QTabWidget* pTabs = m_pTabView ? m_pTabView->GetTabWidget() : nullptr;
    const C3DView* pView = Get3DView();
    if (!pTabs || !pView || pTabs->indexOf(pView->GetWidget()) < 0) return true;
    return pTabs->currentIndex() == CKelmoDicomView::k3DModelTab;
}

void CMainFrame::ToggleToolWindow(CWnd& wnd)
{
    wnd.ShowWindow(wnd.IsWindowVisible() ? SW_HIDE : SW_SHOW);
}
