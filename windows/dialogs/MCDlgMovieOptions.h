// Edits the cine speed of a series as a frame time in milliseconds or as frames per second, keeping the two
// in step; the owner applies the frame time after OK.
#pragma once

#include "CButton.h"
#include "CComboBox.h"
#include "CEdit.h"
#include "MCDialogEx.h"

class MCDlgMovieOptions : public MCDialogEx
{
  public:
    explicit MCDlgMovieOptions(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    // The whole part of value x 100 + 0.5, divided by 100.
    static double RoundTwoDecimals(double value);

    int m_nHelpContext = 0;
    CComboBox m_comboMode;
    double m_dFrameTime = 0;
    double m_dFramesPerSecond = 0;
    CButton m_checkUpdateHeader;
    int m_bUpdateHeader = 0;
    double m_dOriginalFrameTime = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    void OnSelchangeMode();
    void OnChangeFrameTime();
    void OnChangeFramesPerSecond();
    void OnOriginalValue();
    void UpdateOriginalButton();
    void FocusEdit(int id);
};
