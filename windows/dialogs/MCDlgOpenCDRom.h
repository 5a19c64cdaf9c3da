// Finds the drives that hold a disc and, when there are several, lets the user pick the one to open.
#pragma once

#include "CComboBox.h"
#include "MCDialogEx.h"

#include <array>

class MCDlgOpenCDRom : public MCDialogEx
{
  public:
    static constexpr int kMaxDrives = 26;

    // Finds the drives before the dialog is shown: the caller reads m_nDrives first.
    MCDlgOpenCDRom();
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CComboBox m_comboDrives;
    // Index chosen in the list; -1 until the list has one.
    int m_nSelected = -1;
    int m_nDrives = 0;
    // Root folders of the drives found, in the system's order.
    std::array<CString, kMaxDrives> m_szDrives;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    // The volume labels, when they could be read, beside the roots.
    std::array<CString, kMaxDrives> m_szLabels;
};
