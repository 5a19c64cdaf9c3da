/*
 * Builds the main window around the tabbed views and connects menus, toolbars, panes, tool windows
 * and the status bar to the document. The constructor maps the commands, Create makes the windows
 * and installs hooks through which the document and the 3D view call back, and the destructor
 * withdraws those hooks before the views go. Most changes end in UpdateSeriesStatus, which brings
 * thumbnails, toolbars, directory tree, counters and frame selector in line with the active
 * series. LoadMenus can run repeatedly, since new presets need the menus and bars rebuilt. Frames
 * count from 0 in the series and from 1 on screen.
 */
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
#include "DialogText.h"
#include "DisplayColourMaps.h"
#include "MCPaletteMenuItem.h"
#include "MCDlgFileInformation.h"
#include "MCDlgSelectFrame.h"
#include "MouseTools.h"
#include "QtConvert.h"

#include <QAction>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QIcon>
#include <QToolBar>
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

// The tools toolbar, left to right; 0 is a separator, ID_ANGLE_TOOLS the angle drop-down.
// clang-format off
constexpr UINT kToolsBarButtons[] = {32802, 32803, 33608, 0, 32804, 32805, 32806, 0, 32835, 33599, 32828, 0,
                                     32819, 32820, 0, 32817, CMainFrame::ID_ANGLE_TOOLS, 33573, 0, 32821, 32822};
// clang-format on
// The angle drop-down's commands and the tools they choose.
constexpr UINT kAngleCommands[] = {32818, 33734, 33735};
// Runs parallel to kAngleCommands: the same index gives a command and its tool, so 33734 goes with
// tool 15. OnMouseToolChanged walks both with one index, so they must stay equally long.
constexpr int kAngleTools[] = {14, 15, 16};
// The property that names a toolbar button whose command changes (the angle drop-down).
constexpr const char* kToolBarButtonId = "qm_button";

// The toolbar picture of a command; null for one without.
const char* ToolBarPicture(UINT nID)
{
    // The names become resource paths such as ":/win/toolbar/pan-hand.png". ID_ANGLE_TOOLS has no
    // entry, so callers pass the command of the angle tool being shown.
    static constexpr std::pair<UINT, const char*> pictures[] = {{ID_FILE_OPEN, "open-file"},
                                                                {32802, "pan-hand"},
                                                                {32803, "level-window"},
                                                                {33608, "frame-browser"},
                                                                {32804, "zoom-in-out"},
                                                                {32805, "zoom-window"},
                                                                {32806, "dynamic-zoom"},
                                                                {32835, "roi"},
                                                                {33599, "rect-roi"},
                                                                {32828, "color-probe"},
                                                                {32819, "text"},
                                                                {32820, "arrow"},
                                                                {32817, "distance"},
                                                                {32818, "angle-vertex-first"},
                                                                {33734, "angle-vertex-second"},
                                                                {33735, "cobb-angle"},
                                                                {33573, "polyline"},
                                                                {32821, "eraser"},
                                                                {32822, "move-annotation"},
                                                                {ID_FIRST_FRAME, "first-frame"},
                                                                {ID_PREVIOUS_FRAME, "previous-frame"},
                                                                {ID_NEXT_FRAME, "next-frame"},
                                                                {ID_LAST_FRAME, "last-frame"}};
    for (const auto& [id, name] : pictures)
        if (id == nID) return name;
    return nullptr;
}

// The text of the menu item that runs nID, searched through the popups; empty when none does.
CString FindMenuText(const CMenu& menu, UINT nID)
{
    // Depth first: a popup is searched completely before the next item, and the first match wins.
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
    {
        if (const CMenu* pSub = menu.GetSubMenu(i))
        {
            // An empty result means the popup does not hold the command, so the search goes on
            // with the next item.
            CString text = FindMenuText(*pSub, nID);
            if (!text.IsEmpty()) return text;
        }
        else if (menu.GetMenuItemID(i) == nID)
        {
            CString text;
            // The text comes back as the menu holds it, with mnemonic marks and any shortcut after
            // a tab. Toolbar labels pass it through StripMenuText; the angle drop-down uses it
            // unchanged.
            menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            return text;
        }
    }
    return CString();
}

// A menu text as a button's label: without its shortcut and its mnemonic marks.
CString StripMenuText(const CString& text)
{
    // "&Zoom\tZ" becomes "Zoom": the text is cut at the first tab, then each '&' is removed.
    const int tab = text.Find(u'\t');
    CString s = tab >= 0 ? text.Left(tab) : text;
    s.Remove(u'&');
    return s;
}

// The document's progress window: the modeless wait notice over the main window.
class DocProgress : public CDicomDoc::IProgress
{
  public:
    // The window exists exactly as long as this object: the constructor shows it and the
    // destructor closes it. The document gets the object as a unique_ptr and ends the notice by
    // releasing it.
    DocProgress(CWnd* pParent, const CString& strTitle, int nCount)
    {
        m_dlg.Create(1005, pParent);
        // The title arrives as a text key and is translated here, so the document passes it
        // untranslated.
        m_dlg.SetTitle(CString(CLocale::LoadText(strTitle.GetString())));
        m_dlg.m_progress.SetRange32(0, nCount);
        m_dlg.m_nCount = nCount;
        m_dlg.ShowWindow(SW_SHOW);
    }
    ~DocProgress() override { m_dlg.DestroyWindow(); }
    void SetStep(int nStep) override
    {
        // OnRefresh takes no step of its own, so the new step has to be stored before the call.
        m_dlg.m_nStep = nStep;
        m_dlg.OnRefresh();
    }

  private:
    CDlgWaitProgress m_dlg;
};
} // namespace

// Commands are mapped before Create has made the tool windows and views. The handlers therefore
// look up document, series and windows when they run and do nothing, or disable the item, when one
// is absent.
CMainFrame::CMainFrame(CDicomDoc* pDoc) : m_pDoc(pDoc)
{
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    // One load at a time: opening waits until the disc being read is in.
    MapUpdateCommandUI(ID_FILE_OPEN,
                       [](CCmdUI* pUI)
                       {
                           // Without an application object there are no loading threads to wait
                           // for, and the command stays enabled.
                           CKelmoDicomApp* pApp = GetKelmoApp();
                           pUI->Enable(!pApp || !pApp->AreSeriesThreadsRunning());
                       });
    // Leaves through WM_CLOSE, so the menu command and closing the window end the same way.
    MapCommand(ID_APP_EXIT, [this] { SendMessage(WM_CLOSE); });
    MapCommand(ID_SELECT_FRAME, [this] { OnSelectFrame(); });
    MapUpdateCommandUI(ID_SELECT_FRAME,
                       [this](CCmdUI* pUI)
                       {
                           // With one frame there is nothing to select. OnSelectFrame repeats the
                           // test, because a command can also arrive without its menu item having
                           // been updated.
                           CDicomSeries* p = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
                           pUI->Enable(p && p->GetFrameCount() > 1);
                       });
    MapCommand(ID_FILE_INFORMATION, [this] { OnFileInformation(); });
    // The range switches: on, annotations and zooms reach every frame of the series' frame range.
    for (const auto& [nID, pSwitch] :
         {std::pair{ID_APPLY_ANNOTATIONS_TO_RANGE, &CDicomDoc::m_bApplyAnnotationsToRange},
          std::pair{ID_APPLY_ZOOM_TO_RANGE, &CDicomDoc::m_bApplyZoomToRange}})
    {
        // A structured binding can't be captured by a lambda before C++20, hence the plain copy.
        // It is a pointer to member, so one pair of handlers serves both switches and reads the
        // document's current value each time.
        const auto member = pSwitch;
        MapCommand(nID,
                   [this, member]
                   {
                       if (m_pDoc) m_pDoc->*member = !(m_pDoc->*member);
                   });
        MapUpdateCommandUI(nID,
                           [this, member](CCmdUI* pUI)
                           {
                               pUI->Enable(m_pDoc != nullptr);
                               pUI->SetCheck(m_pDoc && m_pDoc->*member ? 1 : 0);
                           });
    }
    // The value dialog commands act on the document's active series.
    const auto onDocument = [this](void (*command)(CDicomDoc&))
    {
        // Turns a function that takes the document into a command without arguments. The inner
        // lambda copies the function pointer, because it outlives this call, and tests the
        // document at each run.
        return [this, command]
        {
            if (m_pDoc) command(*m_pDoc);
        };
    };
    MapCommand(ID_IMAGE_SIZE, onDocument(&CDocumentCommands::OnImageSize));
    MapCommand(ID_FILE_CONTENTS, onDocument(&CFileContentsCommand::OnFileContents));
    MapCommand(ID_FILE_HEX_EDITOR, onDocument(&CFileContentsCommand::OnFileHexEditor));
    MapCommand(ID_MOVIE_OPTIONS, onDocument(&CDocumentCommands::OnMovieOptions));
    MapCommand(ID_SET_ACTIVE_US_REGION, onDocument(&CDocumentCommands::OnSetActiveUSRegion));
    MapCommand(ID_PIXEL_SPACING_SETUP, onDocument(&CDocumentCommands::OnPixelSpacingSliceThickness));
    MapCommand(ID_LEVEL_WINDOW_DIALOG,
               [this]
               {
                   // The window is made once in Create and afterwards just shown or hidden, so it
                   // keeps its place and contents. Before that the handle is null and the command
                   // does nothing.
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
            // Looked up at each update, because the view and its model windows can come and go
            // while the menu stays.
            const C3DView* pView = Get3DView();
            const auto shows = [pView](int nMode)
            {
                const MCWnd3D* p = pView ? pView->GetModelWindow(nMode) : nullptr;
                return p && p->IsWindowVisible();
            };
            // Brightness acts on the transfer-function and MIP models, so one of their windows
            // must be visible, on the tab being shown. The camera command below asks for no
            // particular model.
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
    // Enabled when the active view has a layout section. GetLayoutView gives null for other views,
    // and OnTilesLayout relies on the same lookup.
    MapUpdateCommandUI(ID_TILES_LAYOUT, [this](CCmdUI* pUI)
                       { pUI->Enable(CDlgTilesLayout::GetSection(GetLayoutView()) != nullptr); });
    // One handler serves the default entry and all numbered presets; OnWindowPreset tells them
    // apart by the id.
    MapCommandRange(ID_WINDOW_PRESET_DEFAULT, ID_WINDOW_PRESET_LAST,
                    [this](UINT nID) { OnWindowPreset(nID); });
    MapUpdateCommandUIRange(ID_WINDOW_PRESET_DEFAULT, ID_WINDOW_PRESET_LAST,
                            [this](CCmdUI* pUI)
                            {
                                CDicomSeries* p = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
                                CDicomFrame* pFrame = p ? p->GetFrame() : nullptr;
                                // A frame may be there without its image; a level and window need
                                // the image.
                                pUI->Enable(pFrame && pFrame->GetImage());
                            });
}

CMainFrame::~CMainFrame()
{
    if (m_pDoc)
    {
        // These hooks capture this. The application declares its frame after its document, so the
        // frame is destroyed first and the document would be left with hooks into a deleted
        // window.
        m_pDoc->m_fnUpdateSeriesStatus = nullptr;
        m_pDoc->m_fnWindowLevelChanged = nullptr;
        m_pDoc->m_fnBeginProgress = nullptr;
    }
    // The tool windows go with the window; the brightness window stores its value then.
    if (C3DView* pView = Get3DView())
    {
        // The 3D view holds pointers to dialogs and to the editor pane, which are members of this
        // frame. They are cleared while Get3DView can still reach the view, so before m_pTabView
        // is reset below.
        pView->m_pDlgCamera = nullptr;
        pView->m_pDlgBrightness = nullptr;
        pView->m_fnEditorFunction = nullptr;
        pView->m_fnInvalidateEditor = nullptr;
        pView->m_fnPaneButton = nullptr;
    }
    // The link also runs the other way: the camera window must forget the view before its own
    // window is destroyed.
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
    // Comes before the panes and tool windows, because the thumbnails, the 3D dialogs and the
    // hooks below all take their views from here.
    m_pTabView = std::make_unique<CKelmoDicomView>(m_pDoc, this);
    if (!m_pTabView->Create(w)) return FALSE;
    w->setCentralWidget(m_pTabView->GetTabWidget());
    m_pThumbnails = std::make_unique<CViewThumbnail>(m_pDoc);
    auto* pDock = new QDockWidget(ToQString(Text(u"Series")), w);
    // OnLanguageChanged finds the two panes by these object names to retitle them. A name changed
    // here has to change there as well.
    pDock->setObjectName(QStringLiteral("SeriesPane"));
    pDock->setWidget(m_pThumbnails->Create(pDock));
    // Movable but neither closable nor floatable, so the user can't lose the pane.
    pDock->setFeatures(QDockWidget::DockWidgetMovable);
    w->addDockWidget(Qt::LeftDockWidgetArea, pDock);
    if (CDicomSeriesView* pSeriesView = m_pTabView->GetSeriesView())
    {
        m_pThumbnails->SetViews(pSeriesView, {m_pTabView->GetImageView()});
        m_pThumbnails->m_fnFirstTab = [this]
        {
            // Goes to whichever view the setting put first. A real change of tab emits the signal,
            // so OnTabChanged also moves the active view.
            if (QTabWidget* pTabs = m_pTabView->GetTabWidget()) pTabs->setCurrentIndex(0);
        };
        pSeriesView->m_fnInvalidateStrip = [pDock]
        {
            // Asks the dock for its widget at each call instead of keeping a pointer to the strip.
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
    // A second dock in the same area is placed below the first, so the directory tree starts under
    // the thumbnails.
    w->addDockWidget(Qt::LeftDockWidgetArea, pDirDock);
    // The pane and its editor reach the 3D view through the document.
    m_wndTransferFunctionPane.Set3DViewSource(
        [this]() -> ITransferFunctionView*
        { return m_pDoc ? dynamic_cast<ITransferFunctionView*>(m_pDoc->Get3DView()) : nullptr; });
    // The source above is a function, not a pointer: the pane asks the document for its 3D view
    // when needed and gets null when there is none.
    m_wndTransferFunctionPane.Create(Text(u"Transfer Function Pane"), this, CRect(0, 0, 400, 360), TRUE,
                                     ID_TRANSFER_FUNCTION_PANE, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    // Pane 0 holds the message, pane 1 the frame counter and pane 2 the series counter. The panes
    // must exist before LoadMenus, which writes the idle message into pane 0.
    SetStatusPanes(3);
    CreateFrameSelector();
    LoadMenus();
    // Made after LoadMenus on purpose: while this window has no handle, LoadMenus skips its
    // UpdateSeriesStatus call. The first full update is the one at the end of Create.
    m_dlgLevelWindow.Create(1040, this);
    if (m_pDoc)
    {
        m_pDoc->m_fnUpdateSeriesStatus = [this](bool bRelayout) { UpdateSeriesStatus(bRelayout); };
        m_pDoc->m_fnWindowLevelChanged = [this]() { m_dlgLevelWindow.SetDocument(m_pDoc); };
        // The returned object is the notice itself, and ownership passes to the document. The
        // title goes on as a key for DocProgress to translate.
        m_pDoc->m_fnBeginProgress = [this](const CString& strTitle, int nCount) {
            return std::unique_ptr<CDicomDoc::IProgress>(
                std::make_unique<DocProgress>(this, strTitle, nCount));
        };
    }
    // The 3D tool windows have no parent: they stay where they are put when the main window moves.
    m_dlg3DBrightness.m_pDoc = m_pDoc;
    m_dlg3DBrightness.Create(1044, nullptr);
    m_dlg3DCamera.Create(1054, nullptr);
    // Without a parent window to be placed against, the camera window gets a fixed first position.
    if (QWidget* pCamera = m_dlg3DCamera.GetWidget()) pCamera->move(220, 120);
    // View and dialogs are linked in both directions: the camera window gets the view, and the
    // view gets both dialogs. The pointers aim at the dialog objects, not their windows, so they
    // survive the rebuilding in OnLanguageChanged.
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
        // Hands out the address of the pane's function rather than a copy, so the model renders
        // with what the editor currently holds. The pointer is good as long as this frame lives.
        pView->m_fnEditorFunction = [this] { return &m_wndTransferFunctionPane.GetEditedFunction(); };
        pView->m_fnInvalidateEditor = [this]
        {
            CWndTransferFunction& editor = m_wndTransferFunctionPane.GetEditor();
            if (editor.GetSafeHwnd()) editor.Invalidate(FALSE);
        };
        // Sent as a command, so the button in the 3D view and the menu item run the same toggle.
        pView->m_fnPaneButton = [this] { SendMessage(WM_COMMAND, ID_TRANSFER_FUNCTION_PANE); };
    }
    // The panes were added on the left; a right-to-left interface has them moved once all docks
    // exist.
    MirrorDockAreas();
    UpdateSeriesStatus(true);
    return TRUE;
}

void CMainFrame::MirrorDockAreas()
{
    QMainWindow* w = GetMainWindow();
    if (!w) return;
    const bool bFromTheRight = w->layoutDirection() == Qt::RightToLeft;
    // Each pass swaps the sides, so a second pass for the same direction would put the panes back.
    // The remembered direction makes repeated calls harmless, such as switching between two
    // left-to-right languages.
    if (bFromTheRight == m_bDocksFromTheRight) return;
    m_bDocksFromTheRight = bFromTheRight;
    struct Docked
    {
        QDockWidget* pDock;
        Qt::DockWidgetArea area;
        bool bVisible;
        int nWidth;
    };
    // Taken out and put back in their order, each pane keeps its place in its column and its width.
    std::vector<Docked> vDocked;
    for (QDockWidget* pDock : w->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
    {
        const Qt::DockWidgetArea area = w->dockWidgetArea(pDock);
        // Floating panes and those docked at the top or bottom have no side to mirror and stay
        // where they are.
        if (pDock->isFloating() || (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea))
            continue;
        // isHidden tells whether the pane itself was hidden. isVisible would be false for each
        // pane while the main window is not shown yet, as in Create, and all of them would come
        // back hidden.
        vDocked.push_back({pDock, area, !pDock->isHidden(), pDock->width()});
    }
    // All panes are removed before the first is added again, so the new columns are built in the
    // recorded order. Removing hides a dock, which is why its visibility is restored below.
    for (const Docked& d : vDocked)
        w->removeDockWidget(d.pDock);
    QList<QDockWidget*> vDocks;
    QList<int> vWidths;
    for (const Docked& d : vDocked)
    {
        // A swap, not a move to one side: a pane the user dragged to the right goes to the left.
        const Qt::DockWidgetArea other =
            d.area == Qt::LeftDockWidgetArea ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
        w->addDockWidget(other, d.pDock);
        d.pDock->setVisible(d.bVisible);
        vDocks << d.pDock;
        vWidths << d.nWidth;
    }
    // Widths are set together after the last pane is in place, since adding a dock lays the area
    // out again. A pane 240 wide on the left asks for 240 on the right.
    if (!vDocks.isEmpty()) w->resizeDocks(vDocks, vWidths, Qt::Horizontal);
}

void CMainFrame::LoadMenus()
{
    // Starts from the menu template each time, so presets and translations of an earlier run do
    // not pile up. If the template can't be loaded, the present menus and bars stay as they are.
    auto pMenu = std::make_unique<CMenu>();
    if (!pMenu->LoadMenu(IDR_MAINFRAME)) return;
    CLocale::TranslateMenu(*pMenu);
    // Inserted after the translation, so TranslateMenu sees the template's own texts alone. The
    // returned pointer aims into this menu and is used further down, after SetMenu has taken
    // ownership, so the frame must keep this very object.
    CMenu* pPresets = InsertWindowPresets(*pMenu);
    SetMenu(std::move(pMenu));
    SetToolBarButtons({{ID_FILE_OPEN, Text(u"Open")},
                       {0, CString()},
                       {ID_FIRST_FRAME, Text(u"First Frame")},
                       {ID_PREVIOUS_FRAME, Text(u"Previous Frame")},
                       {ID_NEXT_FRAME, Text(u"Next Frame")},
                       {ID_LAST_FRAME, Text(u"Last Frame")}},
                      kStandardBar);
    // The tool labels come from the menu just set, already translated, so this has to follow
    // SetMenu. The standard bar's short labels have text keys of their own.
    std::vector<std::pair<UINT, CString>> tools;
    for (const UINT nID : kToolsBarButtons)
    {
        // The angle drop-down runs the angle tool it shows.
        const UINT nCommand = nID == ID_ANGLE_TOOLS ? m_nAngleCommand : nID;
        // A separator keeps id 0 and an empty text and is not looked up in the menu.
        tools.emplace_back(nCommand,
                           nID == 0 ? CString() : StripMenuText(FindMenuText(*GetMenu(), nCommand)));
    }
    SetToolBarButtons(tools, kToolsBar);
    // SetToolBarButtons has just filled both bars, so the icons are assigned anew. Commands
    // without a picture keep their text.
    for (const int nBar : {kToolsBar, kStandardBar})
        if (QToolBar* pBar = GetToolBar(nBar))
            for (QAction* pAction : pBar->actions())
                if (const char* name = ToolBarPicture(GetActionCommand(pAction)))
                    pAction->setIcon(QIcon(QStringLiteral(":/win/toolbar/%1.png").arg(QLatin1String(name))));
    if (QToolBar* pBar = GetToolBar(kToolsBar))
    {
        pBar->setWindowTitle(ToQString(Text(u"Tools Toolbar")));
        // The button's command is the angle tool it shows and changes with it. The property marks
        // the button independently of that, and the label names the group rather than the single
        // tool.
        for (QAction* pAction : pBar->actions())
            if (GetActionCommand(pAction) == m_nAngleCommand)
            {
                pAction->setProperty(kToolBarButtonId, ID_ANGLE_TOOLS);
                pAction->setText(ToQString(Text(u"Angle Measurement Tools")));
            }
    }
    // The level/window button offers the same presets as the menu.
    if (pPresets) SetToolBarButtonMenu(32803, *pPresets);
    // The angle drop-down lists the three angle tools with their menu texts.
    CMenu angles;
    // Built from the menu's texts, so it follows the language. The button is addressed by
    // m_nAngleCommand, the command it carries now, not by ID_ANGLE_TOOLS.
    angles.CreatePopupMenu();
    for (const UINT nID : kAngleCommands)
        angles.AppendMenu(MF_STRING, nID, FindMenuText(*GetMenu(), nID));
    SetToolBarButtonMenu(m_nAngleCommand, angles);
    // The text source is set before attaching, and both bars are attached after their buttons,
    // icons and drop-downs are complete.
    m_wndToolBar.m_fnCommandString = &LoadCommandString;
    m_wndToolBar.AttachToFrame(this, kToolsBar);
    m_wndStandardBar.m_fnCommandString = &LoadCommandString;
    m_wndStandardBar.AttachToFrame(this, kStandardBar);
    // A new language reaches the status bar at once.
    SetPaneText(0, GetIdleMessage());
    TranslateFrameSelector();
    // Once the window is made, the counters and panes follow it too.
    if (m_dlgLevelWindow.GetSafeHwnd()) UpdateSeriesStatus(false);
    if (GetMainWindow()) GetMainWindow()->setWindowTitle(ToQString(g_strAppTitle));
}

CString CMainFrame::GetMessageString(UINT nID) const
{
    // Command strings hold the status prompt and the tooltip, parted by a line feed: "Opens a
    // file\nOpen" gives "Opens a file". An empty prompt returns at once, without a translation
    // lookup.
    const CString text = LoadCommandString(nID);
    const int nl = text.Find(u'\n');
    const CString prompt = nl >= 0 ? text.Left(nl) : text;
    return prompt.IsEmpty() ? CString() : DialogText::Load(prompt);
}

CString CMainFrame::GetIdleMessage() const
{
    return Text(u"Ready");
}

void CMainFrame::OnLanguageChanged()
{
    // The layout direction may have turned with the language, so the panes change sides first.
    // Menus and toolbars are not touched here; LoadMenus rebuilds those.
    MirrorDockAreas();
    if (m_pTabView) m_pTabView->TranslateTabs();
    if (QMainWindow* w = GetMainWindow())
        for (const auto& [name, key] :
             {std::pair{"SeriesPane", u"Series"}, std::pair{"DicomDirPane", u"DICOMDIR"}})
            if (auto* pDock = w->findChild<QDockWidget*>(QLatin1String(name)))
                pDock->setWindowTitle(ToQString(Text(key)));
    // The tool windows take their texts from their templates when made: they are made again.
    struct ToolWindow
    {
        // A reference, so the frame's own dialog members are rebuilt and pointers held by the 3D
        // view stay valid.
        CDialog& dialog;
        UINT nTemplate;
        CWnd* pParent;
    };
    for (const ToolWindow& t :
         {ToolWindow{m_dlgLevelWindow, 1040, this}, ToolWindow{m_dlg3DBrightness, 1044, nullptr},
          ToolWindow{m_dlg3DCamera, 1054, nullptr}})
    {
        // A window that was never made is skipped rather than created here. The old state is read
        // before DestroyWindow, which ends the widget it comes from.
        QWidget* pOld = t.dialog.GetWidget();
        if (!pOld) continue;
        const bool bShown = t.dialog.IsWindowVisible() != FALSE;
        const QPoint at = pOld->pos();
        t.dialog.DestroyWindow();
        // If one window can't be made again, the others still are. Its commands then find no
        // handle and stay without effect.
        if (!t.dialog.Create(t.nTemplate, t.pParent)) continue;
        // Position and visibility carry over, so the user sees the texts change and nothing else.
        if (QWidget* pNew = t.dialog.GetWidget()) pNew->move(at);
        if (bShown) t.dialog.ShowWindow(SW_SHOW);
    }
    // The rebuilt level/window dialog is filled from the document again, and the counters below
    // are rewritten with the new words.
    m_dlgLevelWindow.SetDocument(m_pDoc);
    m_wndDicomDirTree.Retranslate();
    UpdateSeriesStatus(false);
}

void CMainFrame::OnMouseToolChanged()
{
    // 0 means that the current tool is no angle tool.
    UINT nAngle = 0;
    for (size_t i = 0; i < std::size(kAngleCommands); ++i)
        if (g_nMouseTool == kAngleTools[i]) nAngle = kAngleCommands[i];
    // Choosing another kind of tool leaves the drop-down on the last angle tool, so one click
    // brings that tool back.
    if (nAngle && nAngle != m_nAngleCommand)
    {
        // The button is found by its old command, so m_nAngleCommand may change just after this
        // call. Choosing tool 16 turns the button into 33735 with the "cobb-angle" picture.
        if (QAction* pAction = SetToolBarButtonCommand(m_nAngleCommand, nAngle))
            if (const char* name = ToolBarPicture(nAngle))
                pAction->setIcon(QIcon(QStringLiteral(":/win/toolbar/%1.png").arg(QLatin1String(name))));
        m_nAngleCommand = nAngle;
    }
    // Runs for each tool, not just for angles, so the buttons' states follow the new choice.
    UpdateToolBar();
}

void CMainFrame::OnShowPopupMenu(QMenu* pMenu)
{
    // actions() returns its own list, so the loop is not disturbed when InsertIntoMenu alters the
    // menu.
    for (QAction* pAction : pMenu->actions())
    {
        const UINT nID = GetActionCommand(pAction);
        // The distance from ID_PALETTE_FIRST is the index of the colour map: ID_PALETTE_FIRST + 2
        // shows map 2.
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
        // The popup is recognised by its first command, not by its title, which is already
        // translated when this runs. Moving that item from the first place in the template would
        // leave the presets out.
        if (pSub->GetMenuItemCount() > 0 && pSub->GetMenuItemID(0) == ID_WINDOW_PRESET_DEFAULT)
        {
            const CKelmoDicomApp* pApp = GetKelmoApp();
            // No more presets are listed than there are command ids for them; further ones stay in
            // the application's list without a menu item. Without an application object none are
            // listed.
            const size_t n = pApp ? std::min<size_t>(pApp->m_vLevelWindows.size(),
                                                     ID_WINDOW_PRESET_LAST - ID_WINDOW_PRESET_FIRST + 1)
                                  : 0;
            // Position 0 keeps the default entry and position 1 becomes the separator, so preset k
            // goes to position k + 2. The first preset lands at 2 with the label "1. " and its
            // title.
            pSub->InsertMenu(1, MF_BYPOSITION | MF_SEPARATOR, 0, u"");
            for (size_t k = 0; k < n; ++k)
            {
                CString text;
                text.Format(u"%ld. %s", static_cast<long>(k + 1),
                            GetLevelWindowTitle(pApp->m_vLevelWindows[k]).GetString());
                // The id encodes the index into m_vLevelWindows, and OnWindowPreset subtracts the
                // same base. The list and the menu must therefore change together, which is why an
                // edit of the presets is followed by LoadMenus.
                pSub->InsertMenu(static_cast<UINT>(k + 2), MF_BYPOSITION | MF_STRING,
                                 ID_WINDOW_PRESET_FIRST + k, text);
            }
            return pSub;
        }
        // The first popup found ends the search on all levels, so the presets are inserted once.
        if (CMenu* pFound = InsertWindowPresets(*pSub)) return pFound;
    }
    // Null when no popup begins with the default entry; LoadMenus then gives the level/window
    // button no drop-down.
    return nullptr;
}

void CMainFrame::OnLevelWindowPresets()
{
    CKelmoDicomApp* pApp = GetKelmoApp();
    if (!pApp) return;
    CDlgCustomWindows dlg;
    // The dialog works on the application's own list through this pointer, so there is nothing to
    // copy back after OK.
    dlg.m_pLevelWindows = &pApp->m_vLevelWindows;
    // The menu lists the presets anew, translated again.
    if (dlg.DoModal() == IDOK) LoadMenus();
}

void CMainFrame::OnWindowPreset(UINT nID)
{
    if (!m_pDoc) return;
    // The default is no entry of the list: the document restores its own level and window.
    if (nID == ID_WINDOW_PRESET_DEFAULT)
    {
        m_pDoc->ResetWindowLevel();
        return;
    }
    const CKelmoDicomApp* pApp = GetKelmoApp();
    // Reverses the numbering of InsertWindowPresets: ID_WINDOW_PRESET_FIRST + 3 is the fourth
    // preset. The command range may hold more ids than there are presets, so an index past the end
    // does nothing.
    const size_t i = nID - ID_WINDOW_PRESET_FIRST;
    if (!pApp || i >= pApp->m_vLevelWindows.size()) return;
    m_pDoc->ChangeWindowLevel(pApp->m_vLevelWindows[i].nLevel, pApp->m_vLevelWindows[i].nWindow);
}

void CMainFrame::UpdateSeriesStatus(bool)
{
    // Called from the document's hook, from the frame's own commands and from the frame box. The
    // thumbnails are tested because they are made after the tabs.
    if (m_pThumbnails) m_pThumbnails->Refresh();
    UpdateToolBar();
    m_dlgLevelWindow.SetDocument(m_pDoc);
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
    // Without a series, or with one that has no DICOMDIR, the tree is handed null. The directory
    // is set before the series is selected in it.
    m_wndDicomDirTree.SetDicomDir(pSeries ? pSeries->GetDicomDir() : nullptr, true, false);
    m_wndDicomDirTree.SelectSeries(pSeries ? pSeries->GetDicomDirSeries() : nullptr);
    UpdateFrameSelector();
    if (!pSeries)
    {
        // Blank counters instead of "0 / 0" when no series is open.
        SetPaneText(1, CString());
        SetPaneText(2, CString());
        return;
    }
    const auto counter = [](const char16_t* key, long long n, long long m)
    { return Text(key) + CString::FromUtf8(" " + std::to_string(n) + " / " + std::to_string(m)); };
    // Indices start at 0 and the display at 1, so the third of 20 frames has index 2 and reads
    // "Frame 3 / 20".
    SetPaneText(1, counter(u"Frame", pSeries->GetActiveFrame() + 1,
                           static_cast<long long>(pSeries->GetFrameCount())));
    SetPaneText(2, counter(u"Series", m_pDoc->GetActiveSeriesIndex() + 1, m_pDoc->GetSeriesCount()));
}

void CMainFrame::CreateFrameSelector()
{
    QMainWindow* w = GetMainWindow();
    // The selector is built once. A second call would add another set of boxes to the status bar,
    // so an existing box ends it.
    if (!w || m_pActiveFrameBox) return;
    // The parts are children of the selector and the selector of the status bar, so Qt deletes
    // them with the window; the members are plain pointers.
    auto* pSelector = new QWidget(w->statusBar());
    pSelector->setObjectName(QStringLiteral("FrameSelector"));
    auto* pLayout = new QHBoxLayout(pSelector);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pSelectorTitle = new QLabel(pSelector);
    m_pActiveFrameLabel = new QLabel(pSelector);
    m_pActiveFrameBox = new QSpinBox(pSelector);
    m_pRangeFromLabel = new QLabel(pSelector);
    m_pRangeFromBox = new QSpinBox(pSelector);
    m_pRangeToLabel = new QLabel(pSelector);
    m_pRangeToBox = new QSpinBox(pSelector);
    m_pRangeReset = new QPushButton(pSelector);
    for (QWidget* p : std::initializer_list<QWidget*>{m_pSelectorTitle, m_pActiveFrameLabel,
                                                      m_pActiveFrameBox, m_pRangeFromLabel, m_pRangeFromBox,
                                                      m_pRangeToLabel, m_pRangeToBox, m_pRangeReset})
        pLayout->addWidget(p);
    // The boxes keep the keyboard out of the way of the views' keys unless clicked.
    for (QSpinBox* p : {m_pActiveFrameBox, m_pRangeFromBox, m_pRangeToBox})
        p->setFocusPolicy(Qt::ClickFocus);
    m_pRangeReset->setFocusPolicy(Qt::NoFocus);
    w->statusBar()->addPermanentWidget(pSelector);
    // The box counts from 1 and the document from 0. UpdateSeriesStatus writes back into this box
    // through UpdateFrameSelector, which blocks its signals, so the change does not come round
    // again.
    QObject::connect(m_pActiveFrameBox, &QSpinBox::valueChanged,
                     [this](int n)
                     {
                         if (!m_pDoc || !m_pDoc->GetActiveSeries()) return;
                         m_pDoc->SetActiveFrame(n - 1);
                         UpdateSeriesStatus(false);
                     });
    // Shared by both range boxes; each connection keeps its own copy of this lambda.
    const auto setRange = [this](bool bFrom, int n)
    {
        CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
        // The boxes go down to 0 when there are no frames, and 0 - 1 as an unsigned index would be
        // a huge number.
        if (!pSeries || n < 1) return;
        if (bFrom)
            pSeries->SetFrameRangeFrom(static_cast<unsigned long>(n - 1));
        else
            pSeries->SetFrameRangeTo(static_cast<unsigned long>(n - 1));
        // Each end limits the other box, so a changed end means new limits for its partner.
        UpdateFrameSelector();
    };
    QObject::connect(m_pRangeFromBox, &QSpinBox::valueChanged, [setRange](int n) { setRange(true, n); });
    QObject::connect(m_pRangeToBox, &QSpinBox::valueChanged, [setRange](int n) { setRange(false, n); });
    QObject::connect(m_pRangeReset, &QPushButton::clicked,
                     [this]
                     {
                         CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
                         // The count must not be 0, because the last index is taken as count - 1
                         // on an unsigned number.
                         if (!pSeries || pSeries->GetFrameCount() == 0) return;
                         pSeries->SetFrameRangeFrom(0);
                         pSeries->SetFrameRangeTo(pSeries->GetFrameCount() - 1);
                         UpdateFrameSelector();
                     });
    TranslateFrameSelector();
    UpdateFrameSelector();
}

void CMainFrame::TranslateFrameSelector()
{
    // LoadMenus calls this too, on each rebuild; without a selector there is nothing to name.
    if (!m_pSelectorTitle) return;
    m_pSelectorTitle->setText(ToQString(Text(u"Frame Selector")));
    m_pActiveFrameLabel->setText(ToQString(Text(u"Active Frame:")));
    m_pRangeFromLabel->setText(ToQString(Text(u"From:")));
    m_pRangeToLabel->setText(ToQString(Text(u"To:")));
    m_pRangeReset->setText(ToQString(Text(u"Reset")));
}

void CMainFrame::UpdateFrameSelector()
{
    if (!m_pActiveFrameBox) return;
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
    const int nCount = pSeries ? static_cast<int>(pSeries->GetFrameCount()) : 0;
    // Shown values are set without acting on them again.
    const QSignalBlocker b1(m_pActiveFrameBox), b2(m_pRangeFromBox), b3(m_pRangeToBox);
    // With no frames all three boxes show 0, a value that otherwise does not occur.
    const int nFrom = nCount ? static_cast<int>(pSeries->GetFrameRangeFrom()) + 1 : 0;
    // The stored end may lie past the last frame, so it is held to that frame first: an end index
    // of 99 in a series of 20 frames shows 20.
    const int nTo = nCount ? static_cast<int>(std::min<unsigned long>(pSeries->GetFrameRangeTo(),
                                                                      pSeries->GetFrameCount() - 1)) +
                                 1
                           : 0;
    // The limits are set before the value each time, because a spin box forces its value into the
    // limits it has at that moment.
    m_pActiveFrameBox->setRange(nCount ? 1 : 0, nCount);
    m_pActiveFrameBox->setValue(nCount ? pSeries->GetActiveFrame() + 1 : 0);
    // The range ends stay in order: neither box passes the other.
    m_pRangeFromBox->setRange(nCount ? 1 : 0, nTo);
    // With a range of 5 to 12 in 20 frames, this box allows 1 to 12 and the next one 5 to 20.
    m_pRangeFromBox->setValue(nFrom);
    m_pRangeToBox->setRange(nFrom, nCount);
    m_pRangeToBox->setValue(nTo);
    // A single frame leaves nothing to step through or to narrow, so the boxes and the reset
    // button are greyed.
    const bool bFrames = nCount > 1;
    for (QWidget* p :
         std::initializer_list<QWidget*>{m_pActiveFrameBox, m_pRangeFromBox, m_pRangeToBox, m_pRangeReset})
        p->setEnabled(bFrames);
}

void CMainFrame::OnClose()
{
    // The window does not destroy itself: the application stops its loading threads and ends the
    // event loop. Without an application object the window is simply hidden.
    if (CKelmoDicomApp* pApp = GetKelmoApp())
        pApp->OnMainFrameClose();
    else if (GetWidget())
        GetWidget()->hide();
}

void CMainFrame::OnFileOpen()
{
    MCFileDialog dlg(TRUE, nullptr, nullptr, 0,
                     // A disc's files have no extension (IM000001); its DICOMDIR opens the whole disc.
                     u"DICOM Files|*.dcm;*.dicom;*.;DICOMDIR|DICOMDIR|DICOMDIR|Zip Files (*.zip)|*.zip|All "
                     u"Files (*.*)|*||",
                     this);
    dlg.m_fnReadFile = &COpenFilePreview::Read;
    dlg.m_strPreviewText = Text(u"Preview");
    // The dialog starts in the folder stored after the last confirmed choice.
    dlg.m_strInitialFolder = AfxGetApp()->GetProfileString(u"Settings", u"Open File Path", u"");
    if (dlg.DoModal() != IDOK) return;
    // Stored as soon as the user confirms, so the folder is remembered even if the file then can't
    // be opened.
    AfxGetApp()->WriteProfileString(u"Settings", u"Open File Path", dlg.GetFolderPath() + u"/");
    // OpenPath starts the loading threads, and the wait then turns the message loop until they are
    // done. The window goes on answering meanwhile, and the open command is disabled by its update
    // handler.
    if (CKelmoDicomApp* pApp = GetKelmoApp())
        if (pApp->OpenPath(dlg.GetPathName())) pApp->WaitForSeriesThreads();
}

void CMainFrame::OnSelectFrame()
{
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
    // The dialog is modal and needs at least two frames to choose from.
    if (!pSeries || pSeries->GetFrameCount() < 2) return;
    MCDlgSelectFrame dlg;
    dlg.m_nFrameCount = static_cast<int>(pSeries->GetFrameCount());
    dlg.m_nFrame = pSeries->GetActiveFrame();
    if (dlg.DoModal() != IDOK) return;
    // The frame index passes to the dialog and back counted from 0. The document changes first,
    // then the views are drawn and the counters follow.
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
    // Point fonts are given in tenths of a point, so 80 is 8 points.
    dlg.m_font.CreatePointFont(80, u"MS Sans Serif");
    dlg.DoModal();
}

CDicomDocView* CMainFrame::GetLayoutView() const
{
    CDicomDocView* pView = m_pDoc ? m_pDoc->GetActiveView() : nullptr;
    // A view without a layout section counts as none, so callers can test for null alone.
    return CDlgTilesLayout::GetSection(pView) ? pView : nullptr;
}

void CMainFrame::OnTilesLayout()
{
    // The view is looked up again when the command runs, since the active view may have changed
    // after the menu was updated.
    if (CDicomDocView* pView = GetLayoutView())
    {
        CDlgTilesLayout dlg(pView);
        dlg.DoModal();
    }
}

C3DView* CMainFrame::Get3DView() const
{
    // Null before the tabs are made, so callers must test the result.
    return m_pTabView ? m_pTabView->Get3DView() : nullptr;
}

bool CMainFrame::Is3DModelTabShown() const
{
    QTabWidget* pTabs = m_pTabView ? m_pTabView->GetTabWidget() : nullptr;
    const C3DView* pView = Get3DView();
    // When there are no tabs, or the 3D view is not among them, no tab can hide it, and the answer
    // is true.
    if (!pTabs || !pView || pTabs->indexOf(pView->GetWidget()) < 0) return true;
    // Compares with a fixed index, which holds as long as CKelmoDicomView::Create adds the 3D view
    // as the fourth tab.
    return pTabs->currentIndex() == CKelmoDicomView::k3DModelTab;
}

void CMainFrame::ToggleToolWindow(CWnd& wnd)
{
    // Hiding keeps the window and its place; the windows are destroyed when the language changes
    // or the frame goes.
    wnd.ShowWindow(wnd.IsWindowVisible() ? SW_HIDE : SW_SHOW);
}
