// The "DICOM Tags" dialog: every top-level element of a data set by topic, Copy Value, the text
// export, viewers for sequences, bytes and numbers; after OK the picked element for its creator.
#pragma once

#include "CButton.h"
#include "CStatic.h"
#include "MCTagListDialog.h"

#include <cstdint>
#include <memory>

class CDicomSeries;

class CDlgDicomHeader : public MCTagListDialog
{
  public:
    // Series mode: the dialog's own copy of the header of the series' current file (pixel data left out
    // unless it is an MPEG stream).
    CDlgDicomHeader(UINT helpContext, CDicomSeries* series);
    // Header mode: the caller's header, with the file size shown.
    CDlgDicomHeader(CDicomHeader* header, uint64_t fileSize);
    ~CDlgDicomHeader() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnClickList();
    void OnExportToTextFile();
    void OnHelp();

    CDicomSeries* m_pSeries = nullptr;
    bool m_bOwnHeader = false;
    uint64_t m_nFileSize = 0;
    int m_nGroup = -1;
    int m_nElement = -1;
    CString m_strValue;
    CStatic m_staticFileSize;
    CButton m_btnCopyValue;

  protected:
    void OpenSequence(CDicomTag* sequence) override;
    void OnListFilled() override;

  private:
    std::unique_ptr<CDicomHeader> m_ownHeader;
};
