// Lets the user pick the series view tile that "Send Series To Tile" moves a series into; the view
// outlines each number chosen while the dialog is open.
#pragma once

#include "CComboBox.h"
#include "MCDialogEx.h"

class CDicomDocView;

class CDlgSelectTile : public MCDialogEx
{
  public:
    CDlgSelectTile();
    BOOL OnInitDialog() override;

    int m_nTileCount = 0;
    int m_nTile = 0;
    CDicomDocView* m_pView = nullptr;
    CComboBox m_comboTile;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
};
