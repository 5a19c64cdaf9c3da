/*
 * Shows the header of the file a series currently stands on, on top of the tag list dialog that
 * supplies the tabs, the filters and the list. The constructor passes the control ids and columns
 * to that base; OnInitDialog fetches the header and has the list filled. Sequences open in a
 * separate modal viewer.
 */
#include "MCDlgViewDicomFile.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "DicomUnicode.h"
#include "HeaderTextFile.h"
#include "MCDlgViewSequence.h"

namespace
{
CString Text(const CStringA& text)
{
    return CString::FromUtf8(std::string_view(text.GetString(), size_t(text.GetLength())));
}
} // namespace

MCDlgViewDicomFile::MCDlgViewDicomFile(CDicomSeries* series, int helpContext, CWnd* parent)
    : MCTagListDialog(125,
                      {3650,
                       3042,
                       3203,
                       3204,
                       3359,
                       3383,
                       {{u"Group", 60},
                        {u"Element", 60},
                        {u"Description", 230},
                        {u"VR", 40},
                        {u"Size", 80},
                        {u"Value", 250}}},
                      parent),
      m_pSeries(series), m_pParent(parent)
{
    m_nHelpContext = helpContext;
    MapCommand(3383, [this]() { OnExportToTextFile(); });
}

BOOL MCDlgViewDicomFile::OnInitDialog()
{
    MCTagListDialog::OnInitDialog();
    if (!m_pParent) m_pParent = this;
    m_pHeader = m_pSeries ? m_pSeries->GetDicomFile() : nullptr;
    // Without a series or a current file there is nothing to list, so the dialog ends with -1
    // before the list is set up.
    if (!m_pHeader)
    {
        EndDialog(-1);
        return FALSE;
    }
    m_btnCopy.SubclassDlgItem(3359, this);
    InitTabsAndColumns();
    FillTagList();
    // The caret separates the parts of a DICOM person name, so "A^B" appears in the title as "A
    // B", followed by the file's path in parentheses.
    CString patient = DicomStringToUnicode(m_pHeader->GetPatientName(), m_pHeader->GetCodePageString());
    patient.Replace(u'^', u' ');
    CString title;
    title.Format(u"%s (%s)", patient.GetString(), Text(m_pHeader->GetPathFileName()).GetString());
    SetTitle(title);
    m_list.SetFocus();
    return FALSE;
}

// SetSequence before DoModal only stores the sequence, as the viewer has no window yet; its
// OnInitDialog fills the list.
void MCDlgViewDicomFile::OpenSequence(CDicomTag* sequence)
{
    MCDlgViewSequence dlg(m_nHelpContext, m_pHeader, m_pHeader->GetCodePageString(), m_pParent);
    dlg.SetSequence(sequence);
    dlg.DoModal();
}

void MCDlgViewDicomFile::OnExportToTextFile()
{
    if (!m_pHeader) return;
    ExportHeader(HeaderTextFile::ProposedName(Text(m_pHeader->GetFileName())), Text(m_pHeader->GetFilePath()),
                 m_pParent);
}
