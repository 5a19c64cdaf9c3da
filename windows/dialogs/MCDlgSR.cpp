/*
 * Builds the report as a sequence of formatted runs when the dialog opens and appends them to the
 * rich edit control. The buttons then copy the whole text or hand the series to the callback
 * supplied by the opener.
 */
#include "MCDlgSR.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CWaitCursor.h"
#include "SRReportBuilder.h"

MCDlgSR::MCDlgSR() : MCDialogEx(124, nullptr, true)
{
    MapCommand(3373, [this]() { OnCopyToClipboard(); });
    MapCommand(3355, [this]() { OnViewFileContents(); });
}

void MCDlgSR::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 2300, m_richEdit);
}

BOOL MCDlgSR::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    if (!m_pOwner) m_pOwner = this;
    // The series' current file: that of its active frame, else its first.
    CDicomFile* pFile = m_pSeries ? m_pSeries->GetDicomFile() : nullptr;
    if (!pFile && m_pSeries) pFile = m_pSeries->GetDicomFile(0);
    // Anything but a structured report ends the dialog with -1 before a report is built.
    if (!pFile || pFile->GetModality() != "SR")
    {
        EndDialog(-1);
        return FALSE;
    }
    CWaitCursor wait;
    for (const RichTextRun& run : SRReportBuilder(*pFile).Build())
    {
        // Both formats are set before the text goes in, so that the inserted run takes them on.
        m_richEdit.SetParaFormat(run.para);
        m_richEdit.SetSelectionCharFormat(run.chars);
        m_richEdit.ReplaceSel(run.text, FALSE);
    }
    m_richEdit.SetSel(-1, 0);
    return TRUE;
}

void MCDlgSR::OnCopyToClipboard()
{
    // WM_COPY acts on the selection, so everything is selected first and released afterwards.
    m_richEdit.SetSel(0, -1);
    m_richEdit.SendMessage(WM_COPY);
    m_richEdit.SetSel(-1, 0);
}

void MCDlgSR::OnViewFileContents()
{
    if (m_fnViewFileContents) m_fnViewFileContents(m_pSeries, m_nHelpContext, m_pOwner);
}
