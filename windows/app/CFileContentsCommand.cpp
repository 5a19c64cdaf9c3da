#include "CFileContentsCommand.h"

#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDlgDicomHeader.h"
#include "MCDlgSR.h"
#include "MCDlgViewDicomFile.h"
#include "WinInput.h"

namespace
{
constexpr int kReportHelpContext = 0x180A7;
constexpr UINT kHeaderHelpContext = 98471;
} // namespace

void CFileContentsCommand::OnFileContents(CDicomDoc& doc)
{
    CDicomSeries* pSeries = doc.GetActiveSeries();
    CDicomFile* pFile = pSeries ? pSeries->GetDicomFile() : nullptr;
    if (!pFile) return;
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    if (pFile->GetModality() == "SR" && !bShift)
    {
        MCDlgSR dlg;
        dlg.m_pSeries = pSeries;
        dlg.m_nHelpContext = kReportHelpContext;
        dlg.m_pOwner = nullptr;
        dlg.m_fnViewFileContents = [](CDicomSeries* pShown, int nHelpContext, CWnd* pOwner)
        {
            MCDlgViewDicomFile listing(pShown, nHelpContext, pOwner);
            listing.DoModal();
        };
        dlg.DoModal();
        return;
    }
    if (bShift && pSeries->GetDicomFileCount() > 1)
    {
        CDlgDicomHeader dlg(kHeaderHelpContext, pSeries);
        dlg.DoModal();
        return;
    }
    CDlgDicomHeader dlg(pFile, pFile->GetFileSize());
    dlg.DoModal();
}
