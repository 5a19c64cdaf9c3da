// The read-only "File's Header" dialog: the top-level elements of a series' current file by topic,
// Copy Value, the text export and viewers for sequences, bytes and numbers.
#pragma once

#include "CButton.h"
#include "MCTagListDialog.h"

class CDicomSeries;

class MCDlgViewDicomFile : public MCTagListDialog
{
  public:
    MCDlgViewDicomFile(CDicomSeries* series = nullptr, int helpContext = 0, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnExportToTextFile();

    CDicomSeries* m_pSeries;
    CWnd* m_pParent;
    CButton m_btnCopy;

  protected:
    void OpenSequence(CDicomTag* sequence) override;
    CWnd* ViewerParent() override { return m_pParent ? m_pParent : this; }
};
