/*
 * Shows one volume built from a series in up to three child windows: an isosurface, a transfer
 * function rendering and a maximum intensity projection, under captions the view paints itself.
 * CreateModel builds the volume and CreateModelWindows makes a window for each shown model; the
 * resize timer and the show commands destroy the windows and make them again over the same volume.
 * The windows are given the volume's data pointer, so they must be gone before the volume is
 * replaced or freed. Their rotation and distance outlive them only in the saved cameras, which
 * SaveCameras fills and ApplyCameras hands back.
 */
#include "C3DView.h"

#include "BuiltInTransferFunctions.h"
#include "CDicomDoc.h"
#include "CDicomSeries.h"
#include "CDlg3DBrightness.h"
#include "CDlg3DCamera.h"
#include "CFileDialog.h"
#include "CLocale.h"
#include "CTransferFunction.h"
#include "CWaitCursor.h"
#include "CommandIds.h"
#include "CWinApp.h"
#include "ICanvas.h"
#include "MCVolume.h"
#include "ShellFolders.h"
#include "WinServices.h"

#include <algorithm>

namespace
{
constexpr UINT_PTR kResizeTimer = 1;
// A resize rebuilds the model windows once the size has stayed this long.
constexpr UINT kResizeSettleMs = 250;
constexpr GfxColor kCaption{59, 135, 255};
constexpr GfxColor kButton{32, 80, 170};
constexpr GfxColor kButtonPressed{16, 40, 100};
constexpr GfxColor kWhite{255, 255, 255};
constexpr GfxColor kBlack{0, 0, 0};
// Has no width, so Contains rejects every point: the place of a button that is not on the screen.
const CRect kNoButton(-1, -1, -1, -1);

CString Text(const char16_t* key)
{
    return CString(CLocale::LoadText(key));
}

bool Contains(const CRect& rc, CPoint pt)
{
    // The edges belong to the button.
    return rc.right > rc.left && pt.x >= rc.left && pt.x <= rc.right && pt.y >= rc.top && pt.y <= rc.bottom;
}

} // namespace

C3DView::C3DView(CDicomDoc* pDoc) : m_pDoc(pDoc)
{
    // Sizes are designed for a desktop 1080 pixels high. At 1440 the scale is 1.33 and the caption
    // 22 * 1.33 + 0.5, cut to 29 pixels.
    m_dScale = CWinServices::DesktopMetrics().DesktopRect().Height() / 1080.0;
    // A desktop height of zero would leave captions and buttons without any size.
    if (!(m_dScale > 0)) m_dScale = 1.0;
    m_nCaptionHeight = static_cast<int>(m_dScale * 22 + 0.5);
    m_rcPaneButton = m_rcCloseIsosurface = m_rcCloseTransferFunction = m_rcCloseMIP = kNoButton;

    MapCommand(ID_3D_CLEAR, [this] { OnClear(); });
    MapUpdateCommandUI(ID_3D_CLEAR, [this](CCmdUI* pUI) { pUI->Enable(m_pVolume != nullptr); });
    // The id is captured by value, because the loop variable is gone by the time a command runs.
    for (UINT nID : {ID_3D_SHOW_ISOSURFACE, ID_3D_SHOW_TRANSFER_FUNCTION, ID_3D_SHOW_MIP})
        MapCommand(nID, [this, nID] { OnShowModel(nID); });
    MapUpdateCommandUI(ID_3D_SHOW_ISOSURFACE, [this](CCmdUI* pUI) { pUI->SetCheck(m_bShowIsosurface); });
    MapUpdateCommandUI(ID_3D_SHOW_TRANSFER_FUNCTION,
                       [this](CCmdUI* pUI) { pUI->SetCheck(m_bShowTransferFunction); });
    MapUpdateCommandUI(ID_3D_SHOW_MIP, [this](CCmdUI* pUI) { pUI->SetCheck(m_bShowMIP); });
    for (UINT nID : {ID_3D_SAVE_ISOSURFACE, ID_3D_SAVE_TRANSFER_FUNCTION, ID_3D_SAVE_MIP})
        MapCommand(nID, [this, nID] { OnSnapshot(nID); });
    // Saving is offered only for a shown model with data behind it. The window may still have
    // failed to be made, so OnSnapshot checks for it again.
    MapUpdateCommandUI(ID_3D_SAVE_ISOSURFACE,
                       [this](CCmdUI* pUI) { pUI->Enable(m_bShowIsosurface && VolumeHasData()); });
    MapUpdateCommandUI(ID_3D_SAVE_TRANSFER_FUNCTION,
                       [this](CCmdUI* pUI) { pUI->Enable(m_bShowTransferFunction && VolumeHasData()); });
    MapUpdateCommandUI(ID_3D_SAVE_MIP, [this](CCmdUI* pUI) { pUI->Enable(m_bShowMIP && VolumeHasData()); });
    for (UINT nID : {ID_3D_DOWNSCALE, ID_3D_VOLUME_FILTERING})
        MapCommand(nID, [this, nID] { OnRebuildVolume(nID); });
    MapUpdateCommandUI(ID_3D_DOWNSCALE, [this](CCmdUI* pUI) { pUI->SetCheck(m_bDownscale); });
    MapUpdateCommandUI(ID_3D_VOLUME_FILTERING, [this](CCmdUI* pUI) { pUI->SetCheck(m_bVolumeFiltering); });
    // The flag flips even when there is no transfer function window; CreateModelWindows passes it
    // to the next one. The two commands below work the same way.
    MapCommand(ID_3D_USE_SHADES,
               [this]
               {
                   m_bUseShades = !m_bUseShades;
                   if (MCWnd3D* p = GetModelWindow(kModelTransferFunction))
                       p->SetEffectBool("UseShades", m_bUseShades);
               });
    MapUpdateCommandUI(ID_3D_USE_SHADES, [this](CCmdUI* pUI) { pUI->SetCheck(m_bUseShades); });
    MapCommand(ID_3D_FRONT_TO_BACK,
               [this]
               {
                   m_bFrontToBack = !m_bFrontToBack;
                   if (MCWnd3D* p = GetModelWindow(kModelTransferFunction))
                       p->SetEffectBool("UseFrontToBack", m_bFrontToBack);
               });
    MapUpdateCommandUI(ID_3D_FRONT_TO_BACK, [this](CCmdUI* pUI) { pUI->SetCheck(m_bFrontToBack); });
    MapCommand(ID_3D_MOIRE_REDUCTION,
               [this]
               {
                   m_bMoireReduction = !m_bMoireReduction;
                   if (MCWnd3D* p = GetModelWindow(kModelTransferFunction))
                       p->EnableMoireReduction(m_bMoireReduction);
               });
    MapUpdateCommandUI(ID_3D_MOIRE_REDUCTION, [this](CCmdUI* pUI) { pUI->SetCheck(m_bMoireReduction); });
    MapCommand(ID_3D_SYNC_POSITION, [this] { OnSyncPosition(); });
    MapUpdateCommandUI(ID_3D_SYNC_POSITION, [this](CCmdUI* pUI) { pUI->SetCheck(m_bSyncPosition); });
}

C3DView::~C3DView()
{
    // The settings go back and the model windows go before the volume they draw.
    if (GetSafeHwnd()) DestroyWindow();
    // Covers a view whose own window is already gone or was never made. After OnDestroy it finds
    // nothing left to do.
    DestroyWindows();
}

BOOL C3DView::Create(QWidget* pParent)
{
    return CView::Create(pParent, m_pDoc);
}

// ---- window ----

int C3DView::OnCreate()
{
    if (m_pDoc)
    {
        // A view that is already in the document's list is not added a second time.
        const auto& vViews = m_pDoc->GetViews();
        if (std::find(vViews.begin(), vViews.end(), static_cast<CDicomDocView*>(this)) == vViews.end())
            m_pDoc->AddView(this);
    }
    CWinApp* pApp = AfxGetApp();
    m_bShowIsosurface = pApp->GetProfileInt(u"Settings", u"Show Isosurface", 0) != 0;
    m_bShowTransferFunction = pApp->GetProfileInt(u"Settings", u"Show Transfer Function", 1) != 0;
    m_bShowMIP = pApp->GetProfileInt(u"Settings", u"Show Maximum Intensity Projection", 0) != 0;
    // Needs the three show flags read above. With none set there is still one tile, which carries
    // the "All Views Are Disabled" caption.
    SetLayout(1, std::max(1, ShownCount()), 1);
    // The slider starts without a size and disabled. CreateModelWindows puts it into the first
    // caption and enables it once there is an isosurface window to act on.
    if (m_sliderIsovalue.Create(WS_CHILD | TBS_NOTICKS, CRect(0, 0, 0, 0), this, kIdIsovalue))
    {
        m_sliderIsovalue.EnableWindow(FALSE);
        // The range stands for isovalues from 0 to 1 in hundredths, so the starting position of 50
        // means 0.5.
        m_sliderIsovalue.SetRange(0, 100, TRUE);
        m_sliderIsovalue.SetPos(50);
    }
    m_bDownscale = pApp->GetProfileInt(u"Settings", u"Downscale The Model", 1) != 0;
    m_bVolumeFiltering = pApp->GetProfileInt(u"Settings", u"Enable Volume Filtering", 1) != 0;
    m_bUseShades = pApp->GetProfileInt(u"Settings", u"Use Shades", 1) != 0;
    m_bFrontToBack = pApp->GetProfileInt(u"Settings", u"Use Front To Back Rendering", 1) != 0;
    m_bSyncPosition = pApp->GetProfileInt(u"Settings", u"Synchronize Model Position", 1) != 0;
    return 0;
}

void C3DView::OnDestroy()
{
    // The names must stay the same as those OnCreate reads, or a setting falls back to its default
    // at the next start.
    CWinApp* pApp = AfxGetApp();
    pApp->WriteProfileInt(u"Settings", u"Downscale The Model", m_bDownscale ? 1 : 0);
    pApp->WriteProfileInt(u"Settings", u"Enable Volume Filtering", m_bVolumeFiltering ? 1 : 0);
    pApp->WriteProfileInt(u"Settings", u"Use Shades", m_bUseShades ? 1 : 0);
    pApp->WriteProfileInt(u"Settings", u"Use Front To Back Rendering", m_bFrontToBack ? 1 : 0);
    pApp->WriteProfileInt(u"Settings", u"Synchronize Model Position", m_bSyncPosition ? 1 : 0);
    pApp->WriteProfileInt(u"Settings", u"Show Isosurface", m_bShowIsosurface ? 1 : 0);
    pApp->WriteProfileInt(u"Settings", u"Show Transfer Function", m_bShowTransferFunction ? 1 : 0);
    pApp->WriteProfileInt(u"Settings", u"Show Maximum Intensity Projection", m_bShowMIP ? 1 : 0);
    DestroyWindows();
    // The counterpart of AddView in OnCreate, done while the view is still whole.
    if (m_pDoc) m_pDoc->RemoveView(this);
    CView::OnDestroy();
}

void C3DView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    UpdateLayout(true);
    // Dragging a border sends many sizes: the windows are made anew once, when it settles.
    SetTimer(kResizeTimer, kResizeSettleMs);
}

void C3DView::OnTimer(UINT_PTR nID)
{
    if (nID != kResizeTimer) return;
    // A timer goes on firing until it is killed; without this the windows would be rebuilt every
    // 250 ms.
    KillTimer(kResizeTimer);
    DestroyModelWindows();
    CreateModelWindows();
}

// ---- layout ----

void C3DView::SetLayout(int nRows, int nColumns, int nFirstTileSize)
{
    // The first tile cannot span more than the shorter side of the grid: 2 rows, 3 columns and a
    // size of 4 give 2.
    const int nFirst = std::min({nRows, nColumns, nFirstTileSize});
    m_mode.SetSpecialLayout(0);
    m_mode.SetLayout(static_cast<uint32_t>(std::max(1, nRows)), static_cast<uint32_t>(std::max(1, nColumns)),
                     static_cast<uint32_t>(std::max(1, nFirst)));
    // The tiles are made for the grid set just above, and UpdateLayout then fits them to the
    // client area.
    m_mode.CreateTiles();
    UpdateLayout(true);
    Invalidate(FALSE);
}

void C3DView::UpdateLayout(bool bRedraw)
{
    CRect rc;
    GetClientRect(&rc);
    // Only the tiles move here. The model windows keep their old places until CreateModelWindows
    // makes them from the new rectangles.
    m_mode.SetRect(rc, true);
    if (bRedraw) Invalidate(FALSE);
}

int C3DView::ShownCount() const
{
    return int(m_bShowIsosurface) + int(m_bShowTransferFunction) + int(m_bShowMIP);
}

std::vector<int> C3DView::ShownModels() const
{
    // The position in this list is the tile index, and GetModelTile, GetTileTitle and
    // CreateModelWindows all rely on it. With the isosurface off and the others on, tile 0 is the
    // transfer function and tile 1 the MIP.
    std::vector<int> v;
    if (m_bShowIsosurface) v.push_back(kModelIsosurface);
    if (m_bShowTransferFunction) v.push_back(kModelTransferFunction);
    if (m_bShowMIP) v.push_back(kModelMIP);
    return v;
}

int C3DView::GetModelTile(int nMode) const
{
    // A model that is switched off has no tile and gives -1.
    const std::vector<int> v = ShownModels();
    const auto it = std::find(v.begin(), v.end(), nMode);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

CString C3DView::GetTileTitle(int nTile) const
{
    // OnDraw compares the returned text to decide which buttons a tile gets, so a title changed
    // here must be changed there too.
    const std::vector<int> v = ShownModels();
    if (nTile < 0 || nTile >= static_cast<int>(v.size())) return CString(u"All Views Are Disabled");
    switch (v[static_cast<size_t>(nTile)])
    {
    case kModelIsosurface:
        return CString(u"Isosurface");
    case kModelTransferFunction:
        return CString(u"Transfer Function");
    default:
        return CString(u"Maximum Intensity Projection");
    }
}

// ---- model windows ----

MCWnd3D& C3DView::Window(int nMode)
{
    // Any mode other than the two tested means the MIP; the lookups of cameras and close buttons
    // follow the same rule.
    return nMode == kModelIsosurface         ? m_wndIsosurface
           : nMode == kModelTransferFunction ? m_wndTransferFunction
                                             : m_wndMIP;
}

const MCWnd3D& C3DView::Window(int nMode) const
{
    return nMode == kModelIsosurface         ? m_wndIsosurface
           : nMode == kModelTransferFunction ? m_wndTransferFunction
                                             : m_wndMIP;
}

C3DView::Camera& C3DView::SavedCamera(int nMode)
{
    return nMode == kModelIsosurface         ? m_cameraIsosurface
           : nMode == kModelTransferFunction ? m_cameraTransferFunction
                                             : m_cameraMIP;
}

const C3DView::Camera& C3DView::GetSavedCamera(int nMode) const
{
    return nMode == kModelIsosurface         ? m_cameraIsosurface
           : nMode == kModelTransferFunction ? m_cameraTransferFunction
                                             : m_cameraMIP;
}

MCWnd3D* C3DView::GetModelWindow(int nMode) const
{
    // A window that failed to make its renderer is destroyed at once; this also keeps commands off it.
    const MCWnd3D& wnd = Window(nMode);
    // Callers take null as nothing to do, so a command need not know which models are shown or
    // whether their windows could be made.
    return wnd.GetSafeHwnd() && wnd.HasRenderer() ? const_cast<MCWnd3D*>(&wnd) : nullptr;
}

CRect C3DView::GetCloseRect(int nMode) const
{
    return nMode == kModelIsosurface         ? m_rcCloseIsosurface
           : nMode == kModelTransferFunction ? m_rcCloseTransferFunction
                                             : m_rcCloseMIP;
}

bool C3DView::VolumeHasData() const
{
    // A volume object without data is possible: CreateModel makes the object first and fills it
    // afterwards, and without a series it is not filled.
    return m_pVolume && m_pVolume->GetData() != nullptr;
}

void C3DView::DestroyWindows()
{
    // Windows without a handle are skipped, so this may run at any time and more than once in a
    // row.
    for (MCWnd3D* p : {&m_wndIsosurface, &m_wndMIP, &m_wndTransferFunction})
        if (p->GetSafeHwnd()) p->DestroyWindow();
}

void C3DView::InvalidateEditor()
{
    if (m_fnInvalidateEditor) m_fnInvalidateEditor();
}

void C3DView::SaveCameras()
{
    // A model without a window keeps the camera saved last, so a hidden model comes back as it was
    // left. Call this while the windows still exist.
    for (int nMode : {kModelIsosurface, kModelTransferFunction, kModelMIP})
        if (MCWnd3D* p = GetModelWindow(nMode))
            SavedCamera(nMode) = {p->GetRotationX(), p->GetRotationY(), p->GetRotationZ(), p->GetDistance()};
}

void C3DView::DestroyModelWindows()
{
    // The volume stays. The slider and the grid below follow the show flags as they are now, so a
    // caller that toggles a model must flip its flag first.
    DestroyWindows();
    if (!m_bShowIsosurface && m_sliderIsovalue.GetSafeHwnd()) m_sliderIsovalue.ShowWindow(SW_HIDE);
    SetLayout(1, std::max(1, ShownCount()), 1);
    UpdateLayout(false);
}

const CTransferFunction& C3DView::EditorFunction() const
{
    // The editor's function wins. Without one, the first built-in function is used, made at the
    // first need and kept for later calls.
    if (m_fnEditorFunction)
        if (const CTransferFunction* p = m_fnEditorFunction()) return *p;
    if (!m_pDefaultFunction)
    {
        std::vector<CTransferFunction> v;
        AddBuiltInTransferFunctions(v);
        auto* self = const_cast<C3DView*>(this);
        // An empty list still yields a default function, so there is always an object to return a
        // reference to.
        self->m_pDefaultFunction =
            std::make_unique<CTransferFunction>(v.empty() ? CTransferFunction() : v.front());
    }
    return *m_pDefaultFunction;
}

int C3DView::BrightnessSlider() const
{
    // The live slider comes first, then the value the dialog holds while it has no window, then
    // the stored setting. With the default of 10 a new window starts at a brightness of (10 + 5) /
    // 10 = 1.5.
    if (m_pDlgBrightness && m_pDlgBrightness->m_sliderBrightness.GetSafeHwnd())
        return m_pDlgBrightness->m_sliderBrightness.GetPos();
    if (m_pDlgBrightness) return m_pDlgBrightness->m_nBrightness;
    return AfxGetApp()->GetProfileInt(u"Settings", u"3D Brightness", 10);
}

void C3DView::CreateModelWindows()
{
    // The slider belongs in tile 0, because the isosurface comes first in ShownModels whenever it
    // is shown.
    const CTile* pFirst = m_mode.GetTile(0);
    if (m_bShowIsosurface && pFirst && m_sliderIsovalue.GetSafeHwnd())
    {
        m_sliderIsovalue.MoveWindow(pFirst->m_rcTile.left + 2, pFirst->m_rcTile.top, 120, m_nCaptionHeight);
        m_sliderIsovalue.ShowWindow(SW_SHOW);
    }
    if (m_pVolume)
    {
        if (!VolumeHasData()) return;
        const std::vector<int> vModels = ShownModels();
        // The view's handle is tested on each pass, because the message box below runs a message
        // loop in which the view itself can be destroyed.
        for (size_t i = 0; i < vModels.size() && GetSafeHwnd(); ++i)
        {
            const CTile* pTile = m_mode.GetTile(static_cast<uint32_t>(i));
            if (!pTile) continue;
            const int nMode = vModels[i];
            const CRect& t = pTile->m_rcTile;
            // Leaves the caption at the top and one pixel on the other sides for the frame OnDraw
            // paints. A tile from 0,0 to 400,300 with a caption of 22 gives 1,22 to 399,299.
            const RECT rc{t.left + 1, t.top + m_nCaptionHeight, t.right - 1, t.bottom - 1};
            const UINT nID = nMode == kModelIsosurface ? kIdIsosurface
                             : nMode == kModelMIP      ? kIdMIP
                                                       : kIdTransferFunction;
            MCWnd3D& wnd = Window(nMode);
            if (!wnd.Create(this, nID, rc, nMode, m_pVolume->GetData(), m_pVolume->GetWidth(),
                            m_pVolume->GetHeight(), m_pVolume->GetDepth(), m_pVolume->GetScaleX(),
                            m_pVolume->GetScaleY(), m_pVolume->GetScaleZ()))
            {
                // A window without its renderer would take the later commands and show nothing: it goes.
                if (wnd.GetSafeHwnd()) wnd.DestroyWindow();
                MessageBox(Text(u"3D window could not be created"), nullptr, MB_OK | MB_ICONERROR);
                // One model that fails does not keep the others from being made.
                continue;
            }
            wnd.onCameraDragged = [this](MCWnd3D& source) { SyncCameras(source); };
            if (nMode == kModelTransferFunction)
            {
                // A new window knows nothing of the editor or the menu flags, so the table and all
                // the effect values are passed again each time one is made.
                const CTransferFunction& tf = EditorFunction();
                float table[512][4];
                for (int k = 0; k < 512; ++k)
                    for (int c = 0; c < 4; ++c)
                        table[k][c] = tf.m_table[static_cast<size_t>(k)][static_cast<size_t>(c)];
                wnd.SetTransferFunction(table);
                wnd.SetEffectBool("UseShades", m_bUseShades);
                wnd.EnableMoireReduction(m_bMoireReduction);
                wnd.SetEffectBool("UseFrontToBack", m_bFrontToBack);
                // The strength is held in tenths: 15 becomes 1.5.
                wnd.SetEffectFloat("OpacityStrength", static_cast<float>(tf.m_nOpacityStrength) / 10.0f);
                wnd.SetEffectInt("Smoothness", tf.m_nSmoothness);
                // At creation the slider counts half a step more than its own moves do.
                wnd.SetEffectFloat("Brightness", static_cast<float>(BrightnessSlider() + 5) / 10.0f);
            }
        }
    }
    // Asks for the window rather than the show flag, so the slider stays disabled when the window
    // could not be made.
    if (m_sliderIsovalue.GetSafeHwnd())
        m_sliderIsovalue.EnableWindow(GetModelWindow(kModelIsosurface) != nullptr);
    // New windows take the saved cameras. A caller that wants to keep the current position must
    // have called SaveCameras before the old windows went.
    ApplyCameras(true, true, true);
    InvalidateEditor();
}

void C3DView::CreateModel(CDicomSeries* pSeries, float fX, float fY, float fZ)
{
    CWaitCursor wait;
    // The old windows were created on the old volume's data pointer, so they go before the volume
    // is released.
    DestroyWindows();
    m_pVolume.reset();
    // The series and the extents are kept so that OnRebuildVolume can repeat the build with other
    // options.
    m_pSeries = pSeries;
    m_fExtentX = fX;
    m_fExtentY = fY;
    m_fExtentZ = fZ;
    // Without memory the pointer stays null instead of an exception leaving here, and
    // CreateModelWindows then makes no model windows.
    m_pVolume.reset(new (std::nothrow) MCVolume);
    if (m_pVolume && pSeries)
    {
        // The volume is built from the current volume's frames, whatever range the user set.
        const unsigned long nFrom = pSeries->GetFrameRangeFrom();
        const unsigned long nTo = pSeries->GetFrameRangeTo();
        // The current volume may lie beyond the series' count, for instance when there are no
        // volumes; the end frame is then not asked for and the range ends at 0.
        const bool bInRange = pSeries->GetCurrentVolume() < pSeries->GetVolumeCount();
        pSeries->SetFrameRangeFrom(pSeries->GetVolumeStartFrame());
        pSeries->SetFrameRangeTo(bInRange ? pSeries->GetVolumeEndFrame() : 0);
        m_pVolume->CreateFromSeries(pSeries, fX, fY, fZ, m_bDownscale, m_bVolumeFiltering);
        // The user's range was only borrowed for the build. A return added before this point would
        // leave the series on the range of the current volume.
        pSeries->SetFrameRangeFrom(nFrom);
        pSeries->SetFrameRangeTo(nTo);
    }
    CreateModelWindows();
    Invalidate(FALSE);
}

void C3DView::OnClear()
{
    // The windows go before the volume, as in CreateModel. The show flags are left alone, so the
    // tiles and their captions stay on the screen.
    DestroyWindows();
    m_pVolume.reset();
    if (m_sliderIsovalue.GetSafeHwnd()) m_sliderIsovalue.EnableWindow(FALSE);
    InvalidateEditor();
    Invalidate(FALSE);
}

// ---- cameras ----

void C3DView::ApplyCameras(bool bIsosurface, bool bTransferFunction, bool bMIP)
{
    // The loop below uses the mode as the index, so the order must follow the values of the mode
    // constants and not the order of the parameters.
    const bool bChosen[3] = {bMIP, bTransferFunction, bIsosurface}; // by render mode
    for (int nMode : {kModelIsosurface, kModelTransferFunction, kModelMIP})
        if (MCWnd3D* p = GetModelWindow(nMode); p && bChosen[nMode])
        {
            const Camera& c = SavedCamera(nMode);
            p->SetCamera(c.fRotationX, c.fRotationY, c.fRotationZ, c.fDistance);
        }
    if (!m_pDlgCamera) return;
    // The camera dialog shows a single camera: that of the isosurface if it is chosen and has a
    // window, else the transfer function on the same terms, else the MIP's saved one, with or
    // without a window.
    int nShown = kModelMIP;
    for (int nMode : {kModelIsosurface, kModelTransferFunction})
        if (bChosen[nMode] && GetModelWindow(nMode))
        {
            nShown = nMode;
            break;
        }
    const Camera& c = SavedCamera(nShown);
    m_pDlgCamera->SetCamera(c.fRotationX, c.fRotationY, c.fRotationZ, c.fDistance);
    m_pDlgCamera->SetModels(GetModelWindow(kModelIsosurface) != nullptr,
                            GetModelWindow(kModelTransferFunction) != nullptr,
                            GetModelWindow(kModelMIP) != nullptr);
}

void C3DView::SyncCameras(MCWnd3D& source)
{
    // Read before the loop, because the source is itself among the windows being set. The saved
    // cameras are not touched; SaveCameras fetches the new values later.
    const float x = source.GetRotationX(), y = source.GetRotationY(), z = source.GetRotationZ(),
                d = source.GetDistance();
    for (int nMode : {kModelIsosurface, kModelTransferFunction, kModelMIP})
        if (MCWnd3D* p = GetModelWindow(nMode)) p->SetCamera(x, y, z, d);
    if (m_pDlgCamera) m_pDlgCamera->SetCamera(x, y, z, d);
}

void C3DView::SetModelCamera(int nMode, CameraValue value, float fValue)
{
    // Changes the live window only. The saved camera follows at the next SaveCameras, and without
    // a window the value is dropped.
    MCWnd3D* p = GetModelWindow(nMode);
    if (!p) return;
    switch (value)
    {
    case CameraValue::RotationX:
        p->SetRotationX(fValue);
        break;
    case CameraValue::RotationY:
        p->SetRotationY(fValue);
        break;
    case CameraValue::RotationZ:
        p->SetRotationZ(fValue);
        break;
    case CameraValue::Distance:
        p->SetDistance(fValue);
        break;
    }
}

void C3DView::SetModelEffectFloat(int nMode, const char* pszName, float fValue)
{
    if (MCWnd3D* p = GetModelWindow(nMode)) p->SetEffectFloat(pszName, fValue);
}

void C3DView::SetOpacityStrength(float fValue)
{
    SetModelEffectFloat(kModelTransferFunction, "OpacityStrength", fValue);
}

void C3DView::SetSmoothness(int nValue)
{
    if (MCWnd3D* p = GetModelWindow(kModelTransferFunction)) p->SetEffectInt("Smoothness", nValue);
}

int C3DView::GetIsovaluePosition() const
{
    // Without a slider the answer is the position it would have started at.
    return m_sliderIsovalue.GetSafeHwnd() ? m_sliderIsovalue.GetPos() : 50;
}

// ---- commands ----

void C3DView::OnShowModel(UINT nID)
{
    // The cameras are read from the live windows, so this has to come before DestroyModelWindows.
    SaveCameras();
    if (nID == ID_3D_SHOW_ISOSURFACE)
        m_bShowIsosurface = !m_bShowIsosurface;
    else if (nID == ID_3D_SHOW_TRANSFER_FUNCTION)
    {
        // The brightness window has nothing left to brighten but the MIP; it goes with the model.
        if (m_bShowTransferFunction && m_pDlgBrightness && m_pDlgBrightness->GetSafeHwnd())
            m_pDlgBrightness->ShowWindow(SW_HIDE);
        m_bShowTransferFunction = !m_bShowTransferFunction;
    }
    else
        m_bShowMIP = !m_bShowMIP;
    // One model more or less changes the width of every tile, so all the windows are made again
    // and not just the toggled one.
    DestroyModelWindows();
    CreateModelWindows();
    // CreateModelWindows leaves early when the volume has no data; this call still brings the
    // camera dialog up to date.
    ApplyCameras(true, true, true);
    Invalidate(FALSE);
}

void C3DView::OnRebuildVolume(UINT nID)
{
    if (nID == ID_3D_DOWNSCALE)
        m_bDownscale = !m_bDownscale;
    else
        m_bVolumeFiltering = !m_bVolumeFiltering;
    // With no series yet, the new option just waits for the next CreateModel.
    if (!m_pSeries) return;
    // CreateModel begins by destroying the windows, and their cameras would go with them.
    SaveCameras();
    CreateModel(m_pSeries, m_fExtentX, m_fExtentY, m_fExtentZ);
    ApplyCameras(true, true, true);
}

void C3DView::OnSyncPosition()
{
    m_bSyncPosition = !m_bSyncPosition;
    // The first model in this order that has a window gives its camera to the others, so the
    // transfer function leads when it is there.
    for (int nMode : {kModelTransferFunction, kModelIsosurface, kModelMIP})
        if (MCWnd3D* p = GetModelWindow(nMode))
        {
            SyncCameras(*p);
            break;
        }
}

void C3DView::OnSnapshot(UINT nID)
{
    CString strName;
    strName.Format(u"Snapshot %d", m_nSnapshot);
    // Counts cancelled and failed attempts too, so the view does not suggest the same name twice.
    ++m_nSnapshot;
    const int nMode = nID == ID_3D_SAVE_ISOSURFACE          ? kModelIsosurface
                      : nID == ID_3D_SAVE_TRANSFER_FUNCTION ? kModelTransferFunction
                                                            : kModelMIP;
    CString strFolder;
    // Only the isosurface remembers the folder of its last snapshot. The other models start at the
    // desktop each time.
    if (nMode == kModelIsosurface)
    {
        if (m_strSnapshotFolder.IsEmpty()) GetDesktopFolder(m_strSnapshotFolder);
        strFolder = m_strSnapshotFolder;
    }
    else
        GetDesktopFolder(strFolder);
    CFileDialog dlg(FALSE, u"bmp", strName, OFN_OVERWRITEPROMPT, u"Bitmap Files (*.bmp)|*.bmp||",
                    AfxGetMainWnd());
    dlg.m_strInitialFolder = strFolder;
    if (dlg.DoModal() != IDOK) return;
    // The test below compares the last dot with the last slash. In /out.d/scan they are at 4 and
    // 6, so .bmp is added; in /out.d/scan.png the dot at 11 comes later and the name stays.
    CString strPath = dlg.GetPathName();
    // The default extension, which the system dialog would have added to a bare name.
    if (strPath.ReverseFind(u'.') <= strPath.ReverseFind(u'/')) strPath += u".bmp";
    // Looked up only after the dialog has closed, since the windows can be destroyed or made again
    // while it is open.
    MCWnd3D* p = GetModelWindow(nMode);
    if (nMode == kModelIsosurface)
    {
        // The slash is kept with the folder: /pics/a.bmp gives /pics/.
        const int nSlash = strPath.ReverseFind(u'/');
        if (nSlash >= 0) m_strSnapshotFolder = strPath.Left(nSlash + 1);
    }
    // A picture that did not reach the disc is said so, rather than lost without a word.
    if (!p || !p->SaveSnapshot(strPath.ToUtf8()))
        MessageBox(Text(u"The image could not be saved"), nullptr, MB_OK | MB_ICONERROR);
}

void C3DView::OnPaneButton()
{
    // A callback, when set, takes the place of the command to the main window.
    if (m_fnPaneButton)
    {
        m_fnPaneButton();
        return;
    }
    if (CWnd* pMain = AfxGetMainWnd()) pMain->SendMessage(WM_COMMAND, ID_TRANSFER_FUNCTION_PANE, 0);
}

void C3DView::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // Only the end of a drag rebuilds the isosurface: extraction takes too long to follow the thumb.
    if (nSBCode == TB_ENDTRACK && pScrollBar == &m_sliderIsovalue && m_sliderIsovalue.GetSafeHwnd())
        if (MCWnd3D* p = GetModelWindow(kModelIsosurface))
        {
            // Hundredths again: position 35 sets an isovalue of 0.35.
            p->SetIsovalue(static_cast<float>(m_sliderIsovalue.GetPos()) / 100.0f);
            InvalidateEditor();
        }
    CView::OnHScroll(nSBCode, nPos, pScrollBar);
}

// ---- captions ----

void C3DView::OnDraw(ICanvas& canvas)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    canvas.FillRect(rcClient, kBlack);
    const double s = m_dScale;
    GfxFont font;
    font.face = u"Arial";
    // Negative for the em height, as in ViewFont. At scale 1 this is 0.5 - 14 = -13.5, cut to -13.
    font.height = static_cast<int>(0.5 - 14 * s);
    font.weight = 700;
    // Each paint places the buttons anew, and the mouse handlers test these rectangles. A button
    // not painted this time stays at kNoButton and cannot be hit.
    m_rcPaneButton = m_rcCloseIsosurface = m_rcCloseTransferFunction = m_rcCloseMIP = kNoButton;
    const int w = static_cast<int>(16 * s + 0.5), h = w;
    const int m = static_cast<int>(2 * s + 0.5);
    for (int i = 0; i < m_mode.GetTileCount(); ++i)
    {
        const CTile* pTile = m_mode.GetTile(static_cast<uint32_t>(i));
        if (!pTile) continue;
        const CRect t = pTile->m_rcTile;
        // Right and bottom lie just outside the tile, so the frame is drawn one pixel further in.
        canvas.Line(CPoint(t.left, t.top), CPoint(t.right - 1, t.top), kCaption, 1);
        canvas.Line(CPoint(t.right - 1, t.top), CPoint(t.right - 1, t.bottom - 1), kCaption, 1);
        canvas.Line(CPoint(t.right - 1, t.bottom - 1), CPoint(t.left, t.bottom - 1), kCaption, 1);
        canvas.Line(CPoint(t.left, t.bottom - 1), CPoint(t.left, t.top), kCaption, 1);
        CRect caption(t.left, t.top, t.right, t.top + m_nCaptionHeight);
        canvas.FillRect(caption, kCaption);
        caption.left += m;
        caption.top += m;
        // The title stands for the model from here on: it selects the close button, its pressed
        // state and the pane button.
        const CString title = GetTileTitle(i);
        if (title != CString(u"All Views Are Disabled"))
        {
            const int x = static_cast<int>(caption.right - w - (2 * s + 0.5));
            const CRect rc(x, caption.top, x + static_cast<int>(w * s),
                           caption.top + static_cast<int>(h * s));
            bool bPressed = false;
            if (title == CString(u"Isosurface"))
            {
                m_rcCloseIsosurface = rc;
                bPressed = m_bCloseIsosurfacePressed;
            }
            else if (title == CString(u"Transfer Function"))
            {
                m_rcCloseTransferFunction = rc;
                bPressed = m_bCloseTransferFunctionPressed;
            }
            else
            {
                m_rcCloseMIP = rc;
                bPressed = m_bCloseMIPPressed;
            }
            canvas.FillRect(rc, bPressed ? kButtonPressed : kButton);
            // The arms of the cross keep a quarter of the button's width from its edges, 4 pixels
            // for a width of 16 and never less than 2.
            const int d = std::max(2, rc.Width() / 4);
            canvas.Line(CPoint(rc.left + d, rc.top + d), CPoint(rc.right - d, rc.bottom - d), kWhite, 2);
            canvas.Line(CPoint(rc.right - d, rc.top + d), CPoint(rc.left + d, rc.bottom - d), kWhite, 2);
        }
        else
            m_rcCloseIsosurface = m_rcCloseTransferFunction = m_rcCloseMIP = kNoButton;
        if (title == CString(u"Transfer Function"))
        {
            const int n = static_cast<int>(16 * s);
            const CRect rc(caption.left + 2, caption.top, caption.left + 2 + n, caption.top + n);
            m_rcPaneButton = rc;
            canvas.FillRect(rc, m_bPanePressed ? kButtonPressed : kButton);
            // A small ramp: the pane edits the opacity curve.
            canvas.Line(CPoint(rc.left + 3, rc.bottom - 4), CPoint(rc.right - 4, rc.top + 3), kWhite, 2);
        }
        canvas.DrawText(title.GetString(), CRect(t.left, t.top + 4, t.right, t.top + m_nCaptionHeight),
                        GFX_CENTER | GFX_SINGLELINE | GFX_NOPREFIX, font, kWhite, std::nullopt);
    }
}

void C3DView::InvalidateButtons()
{
    Invalidate(FALSE);
}

void C3DView::OnLButtonDown(UINT, CPoint point)
{
    // With the capture the view hears of moves and the release even when the pointer has left it.
    SetCapture(this);
    m_bCaptured = true;
    // Pressing only marks the button; the action waits for OnLButtonUp.
    m_bPanePressed = Contains(m_rcPaneButton, point);
    m_bCloseIsosurfacePressed = Contains(m_rcCloseIsosurface, point);
    m_bCloseTransferFunctionPressed = Contains(m_rcCloseTransferFunction, point);
    m_bCloseMIPPressed = Contains(m_rcCloseMIP, point);
    InvalidateButtons();
}

void C3DView::OnMouseMove(UINT, CPoint point)
{
    bool bChanged = false;
    // The pairs hold pointers to the flags, so clearing one reaches the member, while the
    // rectangles are copies. Leaving a pressed button cancels it for good, because only
    // OnLButtonDown sets a flag again.
    for (auto [pFlag, rc] : {std::pair{&m_bPanePressed, m_rcPaneButton},
                             std::pair{&m_bCloseIsosurfacePressed, m_rcCloseIsosurface},
                             std::pair{&m_bCloseTransferFunctionPressed, m_rcCloseTransferFunction},
                             std::pair{&m_bCloseMIPPressed, m_rcCloseMIP}})
        if (*pFlag && !Contains(rc, point))
        {
            *pFlag = false;
            bChanged = true;
        }
    if (!bChanged) return;
    InvalidateButtons();
    if (m_bCaptured)
    {
        ReleaseCapture();
        m_bCaptured = false;
    }
}

void C3DView::OnLButtonUp(UINT, CPoint point)
{
    // An action needs the press and the release on the same button. The answers are taken here
    // because the flags are cleared before any action runs.
    const bool bPane = m_bPanePressed && Contains(m_rcPaneButton, point);
    const bool bIso = m_bCloseIsosurfacePressed && Contains(m_rcCloseIsosurface, point);
    const bool bTF = m_bCloseTransferFunctionPressed && Contains(m_rcCloseTransferFunction, point);
    const bool bMIP = m_bCloseMIPPressed && Contains(m_rcCloseMIP, point);
    m_bPanePressed = m_bCloseIsosurfacePressed = m_bCloseTransferFunctionPressed = m_bCloseMIPPressed = false;
    InvalidateButtons();
    if (m_bCaptured)
    {
        ReleaseCapture();
        m_bCaptured = false;
    }
    // The actions come last, with flags and capture already reset, because OnShowModel destroys
    // and remakes windows and may open a message box.
    if (bPane) OnPaneButton();
    if (bIso) OnShowModel(ID_3D_SHOW_ISOSURFACE);
    if (bTF) OnShowModel(ID_3D_SHOW_TRANSFER_FUNCTION);
    if (bMIP) OnShowModel(ID_3D_SHOW_MIP);
}
