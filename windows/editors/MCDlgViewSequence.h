// The file header viewer's sequence viewer: one item of a sequence at a time, read-only.
#pragma once

#include "MCSequenceListDialog.h"

class MCDlgViewSequence : public MCSequenceListDialog
{
  public:
    MCDlgViewSequence(int helpContext, CDicomHeader* header, const CStringA& characterSet,
                      CWnd* parent = nullptr);

  protected:
    void OpenNested(CDicomTag* sequence) override;
};
