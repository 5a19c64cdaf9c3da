/*
 * Keeps the camera controls, the integer members behind them and the models of the 3D view in
 * step. Exchange is the one place where controls and members meet: SetCamera and SetModels fill
 * the members and show them, while the handlers read the controls first and then act on the view.
 * Members hold whole degrees and hundredths; the view takes radians and a negative distance.
 */
#include "CDlg3DCamera.h"

#include "C3DViewBase.h"

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr UINT kReset = 8054;
} // namespace

CDlg3DCamera::CDlg3DCamera() : MCDialogEx(1054, nullptr, true)
{
    // One handler serves the three boxes, since it reads them all again whichever was clicked.
    for (UINT nID : {6535u, 6573u, 6537u})
        MapCommand(nID, [this] { OnApplyTo(); });
    MapCommand(kReset, [this] { OnReset(); });
}

void CDlg3DCamera::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 5813, m_sliderRotationX);
    DDX_Control(pDX, 5814, m_sliderRotationY);
    DDX_Control(pDX, 5815, m_sliderRotationZ);
    DDX_Control(pDX, 5817, m_sliderPosition);
    DDX_Control(pDX, 6535, m_checkIsosurface);
    DDX_Control(pDX, 6573, m_checkTransferFunction);
    DDX_Control(pDX, 6537, m_checkMIP);
    DDX_Control(pDX, kReset, m_btnReset);
}

BOOL CDlg3DCamera::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    for (CSliderCtrl* pSlider : {&m_sliderRotationX, &m_sliderRotationY, &m_sliderRotationZ})
    {
        pSlider->SetRange(-360, 360, TRUE);
        pSlider->SetTicFreq(90);
    }
    // These positions stand for distances from -1.0 to -5.0.
    m_sliderPosition.SetRange(100, 500, TRUE);
    m_sliderPosition.SetTicFreq(10);
    Exchange(false);
    return TRUE;
}

// Does nothing before the window exists; values set until then wait in the members, and
// OnInitDialog shows them.
void CDlg3DCamera::Exchange(bool bRead)
{
    if (!GetSafeHwnd()) return;
    // Holds references, so a value read through the loop's copy still lands in the dialog's
    // member.
    struct Slider
    {
        CSliderCtrl& control;
        int& value;
    };
    for (Slider s : {Slider{m_sliderRotationX, m_nRotationX}, Slider{m_sliderRotationY, m_nRotationY},
                     Slider{m_sliderRotationZ, m_nRotationZ}, Slider{m_sliderPosition, m_nPosition}})
    {
        if (bRead)
            s.value = s.control.GetPos();
        else
            s.control.SetPos(s.value);
    }
    struct Box
    {
        CButton& control;
        int& value;
    };
    for (Box b : {Box{m_checkIsosurface, m_bApplyIsosurface},
                  Box{m_checkTransferFunction, m_bApplyTransferFunction}, Box{m_checkMIP, m_bApplyMIP}})
    {
        if (bRead)
            b.value = b.control.GetCheck();
        else
            b.control.SetCheck(b.value);
    }
}

// Rotations arrive in radians and lose their fraction: 1.57 is 89.95 degrees and is kept as 89.
void CDlg3DCamera::SetCamera(float fRotationX, float fRotationY, float fRotationZ, float fDistance)
{
    m_nRotationX = static_cast<int>(fRotationX * 180.0 / kPi);
    m_nRotationY = static_cast<int>(fRotationY * 180.0 / kPi);
    m_nRotationZ = static_cast<int>(fRotationZ * 180.0 / kPi);
    // The distance is expected to be negative; adding 0.5 before the cast rounds to the nearest
    // hundredth. For -2.999 the sum is 300.4, so the position is 300, where plain truncation would
    // give 299.
    m_nPosition = static_cast<int>(0.5 - fDistance * 100.0);
    Exchange(false);
}

// Leaves the three boxes alone: if they were disabled too, a user who cleared the last one could
// not tick it again.
void CDlg3DCamera::EnableControls(bool bEnable)
{
    for (CWnd* pWnd : std::initializer_list<CWnd*>{&m_sliderRotationX, &m_sliderRotationY, &m_sliderRotationZ,
                                                   &m_sliderPosition, &m_btnReset})
        if (pWnd->GetSafeHwnd()) pWnd->EnableWindow(bEnable);
}

void CDlg3DCamera::SetModels(bool bIsosurface, bool bTransferFunction, bool bMIP)
{
    // The flags are stored even without a window, so the boxes show them when the dialog opens.
    m_bApplyIsosurface = bIsosurface;
    m_bApplyTransferFunction = bTransferFunction;
    m_bApplyMIP = bMIP;
    if (!GetSafeHwnd()) return;
    Exchange(false);
    m_checkIsosurface.EnableWindow(bIsosurface);
    m_checkTransferFunction.EnableWindow(bTransferFunction);
    m_checkMIP.EnableWindow(bMIP);
    EnableControls(bIsosurface || bTransferFunction || bMIP);
}

// Sends just the value of the slider that moved. The other angles and the distance of each ticked
// model stay as they are, even where the models' cameras differ.
void CDlg3DCamera::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (!m_p3DView) return;
    Exchange(true);
    // The models turn while the thumb is dragged: every notification applies.
    C3DViewBase::CameraValue value;
    float fValue = 0;
    if (pScrollBar == &m_sliderRotationX)
    {
        value = C3DViewBase::CameraValue::RotationX;
        // Degrees go back to radians: 90 becomes about 1.571.
        fValue = static_cast<float>(m_nRotationX * kPi / 180.0);
    }
    else if (pScrollBar == &m_sliderRotationY)
    {
        value = C3DViewBase::CameraValue::RotationY;
        fValue = static_cast<float>(m_nRotationY * kPi / 180.0);
    }
    else if (pScrollBar == &m_sliderRotationZ)
    {
        value = C3DViewBase::CameraValue::RotationZ;
        fValue = static_cast<float>(m_nRotationZ * kPi / 180.0);
    }
    else if (pScrollBar == &m_sliderPosition)
    {
        value = C3DViewBase::CameraValue::Distance;
        // Reverses the sign and scale used in SetCamera: position 250 gives -2.5.
        fValue = -static_cast<float>(m_nPosition) / 100.0f;
    }
    else
    {
        // A scroll bar that is none of the four leaves here, so the calls below never see an unset
        // camera value.
        MCDialogEx::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    if (m_bApplyIsosurface) m_p3DView->SetModelCamera(C3DViewBase::kModelIsosurface, value, fValue);
    if (m_bApplyTransferFunction)
        m_p3DView->SetModelCamera(C3DViewBase::kModelTransferFunction, value, fValue);
    if (m_bApplyMIP) m_p3DView->SetModelCamera(C3DViewBase::kModelMIP, value, fValue);
    MCDialogEx::OnHScroll(nSBCode, nPos, pScrollBar);
}

// Changes no camera: the new ticks take effect at the next slider move or reset. With no box
// ticked, the sliders and the reset button are disabled.
void CDlg3DCamera::OnApplyTo()
{
    Exchange(true);
    EnableControls(m_bApplyIsosurface || m_bApplyTransferFunction || m_bApplyMIP);
}

void CDlg3DCamera::OnReset()
{
    // Brings the box members up to date, as they choose which models are reset.
    Exchange(true);
    if (m_p3DView) m_p3DView->ApplyCameras(m_bApplyIsosurface, m_bApplyTransferFunction, m_bApplyMIP);
}
