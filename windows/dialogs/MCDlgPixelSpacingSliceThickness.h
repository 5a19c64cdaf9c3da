// Overrides the horizontal and vertical pixel spacing and the slice thickness a series' measurements and
// reconstructions use, and brings back the values its header states; the owner applies them after OK.
#pragma once

#include "MCDialogEx.h"

class MCDlgPixelSpacingSliceThickness : public MCDialogEx
{
  public:
    explicit MCDlgPixelSpacingSliceThickness(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    int m_nHelpContext = 0;
    double m_dSpacingX = 0;
    double m_dSpacingY = 0;
    double m_dThickness = 0;
    double m_dHeaderSpacingX = 0;
    double m_dHeaderSpacingY = 0;
    double m_dHeaderThickness = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    void UpdateFromHeaderButton();
};
