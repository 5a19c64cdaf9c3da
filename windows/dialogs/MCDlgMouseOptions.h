// Lets the user choose, per main mouse tool, the tools of the middle and right buttons and the wheel's
// action, the wheel's action under every other tool and the level/window drag sensitivity.
#pragma once

#include "CComboBox.h"
#include "CSliderCtrl.h"
#include "MCDialogEx.h"

struct CMouseOptions;

class MCDlgMouseOptions : public MCDialogEx
{
  public:
    explicit MCDlgMouseOptions(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    // Fills the members from the options (main tool 0 shown first) and, after OK, gives them back.
    void Load(const CMouseOptions& options);
    void Store(CMouseOptions& options) const;

    int m_nHelpContext = 0;
    CSliderCtrl m_sliderSensitivity;
    // The main tool edited (0 Pan Hand, 1 Level-Window, 2 Zoom Tool) and its three values as shown.
    int m_nMainTool = 0;
    int m_nMiddleTool = 0;
    int m_nRightTool = 0;
    int m_nMiddleScroll = 0;
    int m_nOtherScroll = 0;
    int m_nMiddleTools[3] = {};
    int m_nRightTools[3] = {};
    int m_nMiddleScrolls[3] = {};
    int m_nSensitivity = 50;
    CComboBox m_comboMainTool;
    CComboBox m_comboMiddleTool;
    CComboBox m_comboRightTool;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnOK() override;

  private:
    void OnMainToolChanged();
    void ShowSensitivity();
};
