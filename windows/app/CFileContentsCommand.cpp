/*
 * Shows what the active series' file holds, either in a report viewer, a header listing or a hex
 * editor. Each handler works out the file from the document at the moment of the call, runs one
 * modal dialog and keeps nothing afterwards. Without an active series the contents command does
 * nothing, while the hex editor still opens.
 */
#include "CFileContentsCommand.h"

#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDlgDicomHeader.h"
#include "CWinApp.h"
#include "MCDlgHexEditor.h"
#include "MCDlgSR.h"
#include "MCDlgViewDicomFile.h"
#include "StoredPixelDataHeld.h"
#include "WinInput.h"

namespace
{
// The same number as kHeaderHelpContext: 0x180A7 is 98471.
constexpr int kReportHelpContext = 0x180A7;
constexpr UINT kHeaderHelpContext = 98471;
constexpr int kHexEditorHelpContext = 0;
} // namespace

void CFileContentsCommand::OnFileContents(CDicomDoc& doc)
{
    CDicomSeries* pSeries = doc.GetActiveSeries();
    CDicomFile* pFile = pSeries ? pSeries->GetDicomFile() : nullptr;
    if (!pFile) return;
    // The result is negative while the key is down, because the state sits in the top bit of a
    // SHORT.
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    if (pFile->GetModality() == "SR" && !bShift)
    {
        MCDlgSR dlg;
        dlg.m_pSeries = pSeries;
        dlg.m_nHelpContext = kReportHelpContext;
        dlg.m_pOwner = nullptr;
        // Captures nothing, so it relies on no local of this function.
        dlg.m_fnViewFileContents = [](CDicomSeries* pShown, int nHelpContext, CWnd* pOwner)
        {
            MCDlgViewDicomFile listing(pShown, nHelpContext, pOwner);
            listing.DoModal();
        };
        dlg.DoModal();
        return;
    }
    // A report with Shift held arrives here too: with three files it gets the series dialog, with
    // one the single file listing below.
    if (bShift && pSeries->GetDicomFileCount() > 1)
    {
        CDlgDicomHeader dlg(kHeaderHelpContext, pSeries);
        dlg.DoModal();
        return;
    }
    // The dialog lists every element, the pixel data of a file whose pixels stayed on disc too.
    const StoredPixelDataHeld pixels(pFile);
    // Declared after pixels, so the dialog is destroyed first and pixels outlives it.
    CDlgDicomHeader dlg(pFile, pFile->GetFileSize());
    dlg.DoModal();
}

void CFileContentsCommand::OnFileHexEditor(CDicomDoc& doc)
{
    MCDlgHexEditor dlg(kHexEditorHelpContext, AfxGetApp()->GetMainWnd(), MCDlgHexEditor::EditMode);
    // The editor opens on the file of the frame shown; without one it waits for Browse.
    CDicomSeries* pSeries = doc.GetActiveSeries();
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    CDicomFile* pFile = pFrame && pFrame->GetDicomFile() ? pFrame->GetDicomFile()
                        : pSeries                        ? pSeries->GetDicomFile()
                                                         : nullptr;
    if (pFile) dlg.m_strFilePath = CString::FromUtf8(pFile->GetPathFileName().GetString());
    dlg.DoModal();
}
