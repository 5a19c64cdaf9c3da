// The modal "Other Options": which tab comes first, memory use of ultrasound multi-frame files, automatic
// loading, one series per ultrasound or mammography file, default annotations on US and OT files,
// automatic VOI LUT and the centre mark of ROI shapes.
#pragma once

#include "MCDialogEx.h"

class CDlgOtherOptions : public MCDialogEx
{
  public:
    CDlgOtherOptions();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnHelp();

    int m_bSeriesFirst = 0;
    int m_bOptimizedMemory = 0;
    int m_bAutoLoad = 0;
    int m_bSeriesPerUSFile = 0;
    int m_bSeriesPerMGFile = 0;
    int m_bShowAnnotationsUS = 0;
    int m_bShowAnnotationsOT = 0;
    int m_bApplyVOILUT = 0;
    int m_bDrawShapeCenter = 0;
    // The first-window choice at opening: changing it needs a restart.
    int m_bSeriesFirstAtStart = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
