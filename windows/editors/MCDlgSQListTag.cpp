/*
 * Sets up the shared sequence list dialog with this viewer's control ids, columns and editability
 * colours, and opens sequences found inside an item in a further viewer of the same class.
 */
#include "MCDlgSQListTag.h"

MCDlgSQListTag::MCDlgSQListTag(int helpContext, CDicomHeader* header, const CStringA& characterSet, bool,
                               CWnd* parent)
    : MCSequenceListDialog(4436,
                           {3042,
                            3063,
                            3203,
                            3204,
                            {{u"Group", 60},
                             {u"Element", 60},
                             {u"Tag Description", 130},
                             {u"VR", 30},
                             {u"Size", 80},
                             {u"Value", 250}},
                            HeaderRowColours::Editability},
                           helpContext, header, characterSet, parent)
{
}

void MCDlgSQListTag::OpenNested(CDicomTag* sequence)
{
    // The nested viewer shares the header and character set and is modal, so this one waits
    // beneath it; deeper sequences recurse in the same way.
    MCDlgSQListTag nested(m_nHelpContext, m_pHeader, m_strBlockCharacterSet, false, this);
    nested.SetSequence(sequence);
    nested.DoModal();
}
