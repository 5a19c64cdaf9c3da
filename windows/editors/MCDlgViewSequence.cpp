/*
 * Supplies the template, control ids and columns for the shared sequence dialog and opens nested
 * sequences in a further viewer of its own kind.
 */
#include "MCDlgViewSequence.h"

MCDlgViewSequence::MCDlgViewSequence(int helpContext, CDicomHeader* header, const CStringA& characterSet,
                                     CWnd* parent)
    : MCSequenceListDialog(126, {3042, 3063, 3203, 3204, kViewerColumns, HeaderRowColours::GroupLengths},
                           helpContext, header, characterSet, parent)
{
}

// Passing the shown item's character set lets nested items without one of their own inherit it.
void MCDlgViewSequence::OpenNested(CDicomTag* sequence)
{
    MCDlgViewSequence nested(m_nHelpContext, m_pHeader, m_strBlockCharacterSet, this);
    nested.SetSequence(sequence);
    nested.DoModal();
}
