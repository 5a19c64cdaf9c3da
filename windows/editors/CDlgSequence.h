// The "SQ Tag List" of the DICOM Tags dialog: the items of a sequence one by one, nested ones in turn.
#pragma once

#include "MCSequenceListDialog.h"

class CDlgSequence : public MCSequenceListDialog
{
  public:
    CDlgSequence(UINT helpContext, CDicomHeader* header, const CStringA& characterSet,
                 CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

  protected:
    void OpenNested(CDicomTag* sequence) override;
};
