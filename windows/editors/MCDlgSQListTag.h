// The series preview's sequence viewer: one item of a sequence at a time, read-only, with the
// editability colours (read-only elements red, protected ones blue).
#pragma once

#include "MCSequenceListDialog.h"

class MCDlgSQListTag : public MCSequenceListDialog
{
  public:
    MCDlgSQListTag(int helpContext, CDicomHeader* header, const CStringA& characterSet, bool editable = false,
                   CWnd* parent = nullptr);

  protected:
    void OpenNested(CDicomTag* sequence) override;
};
