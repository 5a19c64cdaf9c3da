// Lists the ultrasound regions of a file, shows the calibration of the chosen one and makes it the file's
// current region at once, so that measurements use it.
#pragma once

#include "CComboBox.h"
#include "MCDialogEx.h"

class CUSRegions;

class MCDlgUSRegionDetails : public MCDialogEx
{
  public:
    MCDlgUSRegionDetails(CUSRegions* regions, CWnd* view);
    // Ends at once with -1 without regions.
    BOOL OnInitDialog() override;

    CUSRegions* m_pRegions;
    CWnd* m_pView; // repainted when the region changes; may be null
    CComboBox m_comboRegions;
    int m_nRegion = -1;
    CString m_strSpatialFormat;
    CString m_strUnitsX;
    CString m_strUnitsY;
    CString m_strDeltaX;
    CString m_strDeltaY;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    void ShowRegion(int index);
    void OnSelchangeRegion();
};
