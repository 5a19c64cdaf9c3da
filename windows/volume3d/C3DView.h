// The view of the "3D Model " tab: one series as up to three models side by side (isosurface, transfer
// function, maximum intensity projection), each in its own render window under a caption bar, built from
// one volume the view owns; it keeps the models' cameras, the isovalue slider and the model commands.
#pragma once

#include "C3DViewBase.h"
#include "CMode.h"
#include "CSliderCtrl.h"
#include "CString.h"
#include "CView.h"
#include "ITransferFunctionView.h"
#include "MCWnd3D.h"

#include <functional>
#include <memory>

class CDicomDoc;
class CDlg3DBrightness;
class CDlg3DCamera;
class CTransferFunction;
class MCVolume;

class C3DView : public CView, public C3DViewBase, public ITransferFunctionView
{
  public:
    // Command ids of the "&3D Model" menu and the snapshot commands.
    enum : UINT
    {
        ID_3D_CLEAR = 33128,
        ID_3D_SHOW_ISOSURFACE = 33147,
        ID_3D_SHOW_TRANSFER_FUNCTION = 33149,
        ID_3D_SHOW_MIP = 33150,
        ID_3D_SAVE_ISOSURFACE = 33154,
        ID_3D_SAVE_TRANSFER_FUNCTION = 33156,
        ID_3D_SAVE_MIP = 33155,
        ID_3D_DOWNSCALE = 33158,
        ID_3D_USE_SHADES = 33137,
        ID_3D_FRONT_TO_BACK = 33139,
        ID_3D_VOLUME_FILTERING = 33126,
        ID_3D_MOIRE_REDUCTION = 33611,
        ID_3D_SYNC_POSITION = 33160
    };
    // Control ids of the model windows and the isovalue slider.
    enum : UINT
    {
        kIdIsosurface = 1000,
        kIdMIP = 1001,
        kIdTransferFunction = 1002,
        kIdIsovalue = 1003
    };

    // A model's camera: rotations about x, y and z in radians and the eye's distance (negative).
    struct Camera
    {
        float fRotationX = 1.5707964f;
        float fRotationY = 0;
        float fRotationZ = 0;
        float fDistance = -1.5f;
    };

    explicit C3DView(CDicomDoc* pDoc);
    ~C3DView() override;

    // Makes the view's window inside the parent, bound to the document.
    BOOL Create(QWidget* pParent);

    // ---- window ----
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnDraw(ICanvas& canvas) override;

    // ---- what the document, the pane and the tool windows use ----
    void CreateModel(CDicomSeries* pSeries, float fX, float fY, float fZ) override;
    void OnClear() override;
    MCWnd3D* GetModelWindow(int nMode) const override;
    void SetModelEffectFloat(int nMode, const char* pszName, float fValue) override;
    void SetModelCamera(int nMode, CameraValue value, float fValue) override;
    void ApplyCameras(bool bIsosurface, bool bTransferFunction, bool bMIP) override;
    void SetOpacityStrength(float fValue) override;
    void SetSmoothness(int nValue) override;

    // ---- what the transfer-function pane and its editor use ----
    MCWnd3D* GetTransferFunctionWindow() override { return GetModelWindow(kModelTransferFunction); }
    const MCVolume* GetVolume() const override { return m_pVolume.get(); }
    int GetIsovaluePosition() const override;

    // Copies the source window's camera to every model window and to the camera dialog.
    void SyncCameras(MCWnd3D& source);
    // One row of tiles: stores the grid, rebuilds the tiles and lays them out.
    virtual void SetLayout(int nRows, int nColumns, int nFirstTileSize);
    // Lays the tiles out over the client area.
    virtual void UpdateLayout(bool bRedraw);
    void DestroyModelWindows();
    void CreateModelWindows();

    // ---- commands ----
    void OnShowModel(UINT nID);
    // Toggles a flag that needs the volume built anew (33158, 33126).
    void OnRebuildVolume(UINT nID);
    void OnSnapshot(UINT nID);
    void OnSyncPosition();
    // The pane button of the transfer-function caption: command 33130 to the main window.
    void OnPaneButton();

    // ---- tiles ----
    const CMode& GetMode() const { return m_mode; }
    int GetCaptionHeight() const { return m_nCaptionHeight; }
    // Where the caption buttons were last drawn (x, y, width, height; x -1 when not drawn).
    CRect GetPaneButtonRect() const { return m_rcPaneButton; }
    CRect GetCloseRect(int nMode) const;
    // The title of a tile, by which models are shown.
    CString GetTileTitle(int nTile) const;
    // The tile a model is shown in; -1 when it is not shown.
    int GetModelTile(int nMode) const;
    const Camera& GetSavedCamera(int nMode) const;

    MCWnd3D m_wndIsosurface;
    MCWnd3D m_wndMIP;
    MCWnd3D m_wndTransferFunction;
    CSliderCtrl m_sliderIsovalue;

    bool m_bDownscale = true;
    bool m_bVolumeFiltering = true;
    bool m_bUseShades = true;
    bool m_bMoireReduction = false;
    bool m_bFrontToBack = true;
    bool m_bSyncPosition = true;
    bool m_bShowIsosurface = false;
    bool m_bShowTransferFunction = true;
    bool m_bShowMIP = false;
    int m_nSnapshot = 1;
    CString m_strSnapshotFolder;
    float m_fExtentX = 1, m_fExtentY = 1, m_fExtentZ = 1;

    // The main frame's tool windows; not owned, null until the main frame sets them.
    CDlg3DCamera* m_pDlgCamera = nullptr;
    CDlg3DBrightness* m_pDlgBrightness = nullptr;
    // The function the transfer-function pane edits; the first built-in function while there is no pane.
    std::function<const CTransferFunction*()> m_fnEditorFunction;
    // Repaints the pane's editor (its histogram and isovalue follow the volume); empty without a pane.
    std::function<void()> m_fnInvalidateEditor;
    // Where the pane button's command goes; the main window when empty.
    std::function<void()> m_fnPaneButton;

  protected:
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnTimer(UINT_PTR nID) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

  private:
    MCWnd3D& Window(int nMode);
    const MCWnd3D& Window(int nMode) const;
    Camera& SavedCamera(int nMode);
    bool VolumeHasData() const;
    int ShownCount() const;
    // The models in tile order.
    std::vector<int> ShownModels() const;
    void SaveCameras();
    void DestroyWindows();
    void InvalidateEditor();
    void InvalidateButtons();
    int BrightnessSlider() const;
    const CTransferFunction& EditorFunction() const;

    CDicomDoc* m_pDoc;
    CMode m_mode;
    std::unique_ptr<MCVolume> m_pVolume;
    Camera m_cameraIsosurface, m_cameraTransferFunction, m_cameraMIP;
    int m_nCaptionHeight = 22;
    double m_dScale = 1.0;
    CRect m_rcPaneButton, m_rcCloseIsosurface, m_rcCloseTransferFunction, m_rcCloseMIP;
    bool m_bPanePressed = false, m_bCloseIsosurfacePressed = false, m_bCloseTransferFunctionPressed = false,
         m_bCloseMIPPressed = false;
    bool m_bCaptured = false;
    std::unique_ptr<CTransferFunction> m_pDefaultFunction;
};
