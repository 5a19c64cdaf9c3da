// Lets the user jump to a frame of the active series by its number.
#pragma once

#include "CComboBox.h"
#include "MCDialogEx.h"

class MCDlgSelectFrame : public MCDialogEx
{
  public:
    MCDlgSelectFrame();
    BOOL OnInitDialog() override;

    int m_nFrameCount = 0;
    int m_nFrame = 0;
    CComboBox m_comboFrames;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
