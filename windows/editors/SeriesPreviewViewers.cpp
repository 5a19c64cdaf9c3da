#include "SeriesPreviewViewers.h"

#include "CDicomHeader.h"
#include "CDlgSeriesPreview.h"
#include "MCDlgHexEditor.h"
#include "MCDlgSQListTag.h"
#include "MCDlgTagNumberSmall.h"

void AttachElementViewers(CDlgSeriesPreview& dlg)
{
    dlg.m_fnViewSequence = [](CDicomHeader* pHeader, CDicomTag* pSequence, CWnd* pOwner)
    {
        if (!pHeader || !pSequence) return;
        MCDlgSQListTag viewer(0, pHeader, pHeader->GetCodePageString(), false, pOwner);
        viewer.SetSequence(pSequence);
        viewer.DoModal();
    };
    // The viewer copies only the bytes the element holds: for an element of undefined length, its fragments.
    dlg.m_fnViewBytes = [](const CDicomTag& tag, CWnd* pOwner)
    { MCDlgHexEditor::ShowElement(0, pOwner, tag); };
    dlg.m_fnViewNumbers = [](CDicomTag* pTag, CWnd* pOwner)
    {
        if (pTag) MCDlgTagNumberSmall::ShowElement(pTag, pOwner);
    };
}
