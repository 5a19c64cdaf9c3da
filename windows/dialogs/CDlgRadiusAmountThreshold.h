// The radius, amount and threshold of the unsharp mask.
#pragma once

#include "CDlgFilterParameters.h"

class CDlgRadiusAmountThreshold : public CDlgFilterParameters
{
  public:
    CDlgRadiusAmountThreshold(CDicomDoc* pDoc, CDicomSeries* pSeries, CWnd* pParent);
    BOOL OnInitDialog() override;

  protected:
    MCImage* RunFilter(CImageProc& proc) override;
};
