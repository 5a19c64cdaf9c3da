/*
 * Lists one sequence through the base dialog and opens a further modal instance of itself for a
 * sequence nested inside. The caller sets the sequence before DoModal.
 */
#include "CDlgSequence.h"

CDlgSequence::CDlgSequence(UINT helpContext, CDicomHeader* header, const CStringA& characterSet, CWnd* parent)
    : MCSequenceListDialog(1016, {4000, 5003, 6504, 6505, kViewerColumns, HeaderRowColours::GroupLengths},
                           int(helpContext), header, characterSet, parent)
{
}

BOOL CDlgSequence::OnInitDialog()
{
    MCSequenceListDialog::OnInitDialog();
    // Only "Close" stays, at the right end of the bottom row.
    CRect insert;
    if (CWnd* item = GetDlgItem(8018))
    {
        // GetWindowRect answers in screen coordinates, MoveWindow takes the parent's, hence the
        // conversion.
        item->GetWindowRect(&insert);
        ScreenToClient(&insert);
    }
    for (int id : {IDCANCEL, 8016, 8017, 8018, 8021, 8022})
        if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
    if (CWnd* close = GetDlgItem(IDOK)) close->MoveWindow(insert);
    return TRUE;
}

void CDlgSequence::OpenNested(CDicomTag* sequence)
{
    // The nested level starts with this block's character set.
    CDlgSequence nested(UINT(m_nHelpContext), m_pHeader, m_strBlockCharacterSet, this);
    nested.SetSequence(sequence);
    nested.DoModal();
}
