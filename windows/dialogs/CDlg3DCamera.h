// The modeless "Camera Rotation and Position" tool window: shows the camera of the 3D models and turns,
// moves and resets it for the models whose boxes are ticked.
#pragma once

#include "CButton.h"
#include "CSliderCtrl.h"
#include "MCDialogEx.h"

class C3DViewBase;

class CDlg3DCamera : public MCDialogEx
{
  public:
    CDlg3DCamera();

    BOOL OnInitDialog() override;
    // Shows a camera: the rotations in whole degrees, the distance as hundredths of its magnitude.
    void SetCamera(float fRotationX, float fRotationY, float fRotationZ, float fDistance);
    // Ticks and enables each box exactly when its model exists, and enables the sliders and "Reset"
    // when any model exists.
    void SetModels(bool bIsosurface, bool bTransferFunction, bool bMIP);
    void OnApplyTo();
    void OnReset();

    int m_nRotationX = 0;
    int m_nRotationY = 0;
    int m_nRotationZ = 0;
    int m_nPosition = 0;
    int m_bApplyIsosurface = 0;
    int m_bApplyTransferFunction = 0;
    int m_bApplyMIP = 0;
    // The 3D view the dialog drives; null until the main frame sets it.
    C3DViewBase* m_p3DView = nullptr;

    CSliderCtrl m_sliderRotationX;
    CSliderCtrl m_sliderRotationY;
    CSliderCtrl m_sliderRotationZ;
    CSliderCtrl m_sliderPosition;
    CButton m_checkIsosurface;
    CButton m_checkTransferFunction;
    CButton m_checkMIP;
    CButton m_btnReset;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;

  private:
    // Reads the sliders and boxes into the members, or shows the members in them.
    void Exchange(bool bRead);
    void EnableControls(bool bEnable);
};
