// The frames view's print commands: the series printed through the print dialog, and the print preview.
#include "CDicomImageView.h"

#include "CDicomDoc.h"
#include "CDlgPrintPreview.h"
#include "WinPrinters.h"

std::function<bool()> CDicomImageView::s_fnSeriesLoading;

void CDicomImageView::MapPrintCommands()
{
    MapCommand(ID_FILE_PRINT, [this] { OnFilePrint(ID_FILE_PRINT); });
    // Straight to the application's printer, without the print dialog.
    MapCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(ID_FILE_PRINT_DIRECT); });
    MapCommand(ID_FILE_PRINT_PREVIEW,
               [this]
               {
                   CDlgPrintPreview dlg(m_pDoc);
                   dlg.DoModal();
               });
    MapUpdateCommandUI(ID_FILE_PRINT_PREVIEW,
                       [this](CCmdUI* pCmdUI)
                       {
                           // Printing waits for the disc's series to finish loading.
                           if (s_fnSeriesLoading && s_fnSeriesLoading())
                           {
                               pCmdUI->Enable(FALSE);
                               return;
                           }
                           pCmdUI->Enable(m_pDoc && m_pDoc->GetActiveSeries());
                       });
}

void CDicomImageView::OnFilePrint(UINT nCommand)
{
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
    if (!pSeries) return;
    CDlgPrintPreview dlg(m_pDoc);
    dlg.PrintSeriesDirect(this, pSeries, nCommand);
}
