// The radius of the smoothing and the min, max and median masks.
#pragma once

#include "CDlgFilterParameters.h"

class CDlgRadius : public CDlgFilterParameters
{
  public:
    CDlgRadius(int nHelpContext, CDicomDoc* pDoc, CDicomSeries* pSeries, CWnd* pParent);
    BOOL OnInitDialog() override;

  protected:
    MCImage* RunFilter(CImageProc& proc) override;
};
