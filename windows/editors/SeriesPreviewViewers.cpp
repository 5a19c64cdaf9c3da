#include "SeriesPreviewViewers.h"

#include "CDicomHeader.h"
#include "CDlgSeriesPreview.h"
#include "MCDlgHexEditor.h"
#include "MCDlgSQListTag.h"
#include "MCDlgTagNumberSmall.h"

namespace
{
// The viewers' Help shows the page of the file contents viewer, which tells of elements, sequences and
// their bytes.
constexpr int kElementHelpContext = 98471;
} // namespace

void AttachElementViewers(CDlgSeriesPreview& dlg)
{
    dlg.m_fnViewSequence = [](CDicomHeader* pHeader, CDicomTag* pSequence, CWnd* pOwner)
    {
        if (!pHeader || !pSequence) return;
        MCDlgSQListTag viewer(kElementHelpContext, pHeader, pHeader->GetCodePageString(), false, pOwner);
        viewer.SetSequence(pSequence);
        viewer.DoModal();
    };
    // The viewer copies only the bytes the element holds: for an element of undefined length, its fragments.
    dlg.m_fnViewBytes = [](const CDicomTag& tag, CWnd* pOwner)
    { MCDlgHexEditor::ShowElement(kElementHelpContext, pOwner, tag); };
    dlg.m_fnViewNumbers = [](CDicomTag* pTag, CWnd* pOwner)
    {
        if (pTag) MCDlgTagNumberSmall::ShowElement(pTag, pOwner);
    };
}
