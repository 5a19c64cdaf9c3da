// The amount of the adjustable edge enhancement.
#pragma once

#include "CDlgFilterParameters.h"

class CDlgAmount : public CDlgFilterParameters
{
  public:
    CDlgAmount(CDicomDoc* pDoc, CDicomSeries* pSeries, CWnd* pParent);
    BOOL OnInitDialog() override;

  protected:
    MCImage* RunFilter(CImageProc& proc) override;
};
