// The radius and threshold of the local averaging and of the dust and scratches filter.
#pragma once

#include "CDlgFilterParameters.h"

class CDlgRadiusThreshold : public CDlgFilterParameters
{
  public:
    CDlgRadiusThreshold(int nHelpContext, CDicomDoc* pDoc, CDicomSeries* pSeries, CWnd* pParent);
    BOOL OnInitDialog() override;

  protected:
    MCImage* RunFilter(CImageProc& proc) override;
};
