// Shows a structured report as formatted read-only text (patient, study and report blocks, the title
// and the content tree) that the user can copy with its formatting, and opens the file's header listing.
#pragma once

#include "CRichEditCtrl.h"
#include "MCDialogEx.h"

#include <functional>

class CDicomSeries;

class MCDlgSR : public MCDialogEx
{
  public:
    MCDlgSR();
    BOOL OnInitDialog() override;
    void OnCopyToClipboard();
    void OnViewFileContents();

    CDicomSeries* m_pSeries = nullptr;
    int m_nHelpContext = 0;
    // Owner of the header listing; the dialog itself when null.
    CWnd* m_pOwner = nullptr;
    CRichEditCtrl m_richEdit;
    // Runs the header listing of the series with the help context and owner; the listing lives with the
    // header viewers, so whoever opens this dialog supplies it.
    std::function<void(CDicomSeries*, int, CWnd*)> m_fnViewFileContents;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
