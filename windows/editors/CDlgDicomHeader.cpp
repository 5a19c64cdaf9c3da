/*
 * Shows the elements of one data set in the list that MCTagListDialog provides, taken either from
 * a copy the dialog owns or from a header the caller lends. The constructor settles which of the
 * two m_pHeader points to, and later methods test m_pSeries to tell the modes apart. OnInitDialog
 * fills the list and builds the title, and a click on a row decides whether Copy Value is enabled.
 * OnOK leaves the picked group, element and value in public fields for the creator; the same group
 * and element, when already set, make OnListFilled select that row again.
 */
#include "CDlgDicomHeader.h"

#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CDlgSequence.h"
#include "CWinApp.h"
#include "DialogText.h"
#include "DicomUnicode.h"
#include "HeaderTextFile.h"

namespace
{
const MCTagListDialog::Layout kLayout{
    5500,
    4000,
    6504,
    6505,
    8190,
    8020,
    {{u"Group", 80}, {u"Element", 80}, {u"Description", 220}, {u"VR", 50}, {u"Size", 70}, {u"Value", 400}}};

CString Text(const CStringA& text)
{
    // The bytes are taken as UTF-8, so text in another character set has to be converted before it
    // comes here, as OnInitDialog does by asking the tag for ISO_IR 192.
    return CString::FromUtf8(std::string_view(text.GetString(), size_t(text.GetLength())));
}
} // namespace

CDlgDicomHeader::CDlgDicomHeader(UINT helpContext, CDicomSeries* series)
    : MCTagListDialog(1015, kLayout, nullptr), m_pSeries(series)
{
    m_nHelpContext = int(helpContext);
    // A null series, or one without a file, leaves m_ownHeader empty; that is why OnInitDialog and
    // the export test m_pHeader before they use it.
    if (CDicomFile* file = series ? series->GetDicomFile() : nullptr)
    {
        m_ownHeader = std::make_unique<CDicomFile>(file);
        m_pHeader = m_ownHeader.get();
        m_bOwnHeader = true;
    }
    MapCommand(8020, [this]() { OnExportToTextFile(); });
    MapCommand(8000, [this]() { OnHelp(); });
}

CDlgDicomHeader::CDlgDicomHeader(CDicomHeader* header, uint64_t fileSize)
    : MCTagListDialog(1015, kLayout, nullptr), m_nFileSize(fileSize)
{
    m_nHelpContext = 98471;
    // The header is only borrowed: m_ownHeader stays empty, and the caller has to keep the header
    // alive while the dialog is in use.
    m_pHeader = header;
    MapCommand(8020, [this]() { OnExportToTextFile(); });
    MapCommand(8000, [this]() { OnHelp(); });
}

CDlgDicomHeader::~CDlgDicomHeader() = default;

BOOL CDlgDicomHeader::OnInitDialog()
{
    MCTagListDialog::OnInitDialog();
    m_staticFileSize.SubclassDlgItem(2059, this);
    m_btnCopyValue.SubclassDlgItem(8190, this);
    InitTabsAndColumns();
    m_list.m_onClick = [this]() { OnClickList(); };
    FillTagList();
    CString title;
    if (m_pSeries)
    {
        CString patient, description;
        CDicomDirSeries* record =
            m_pSeries->GetDicomDir() ? m_pSeries->GetDicomDir()->GetCurrentSeries() : nullptr;
        CDicomDirStudy* study = record ? record->GetParent() : nullptr;
        // The directory's names are used only when the whole chain of series, study and patient
        // exists; one missing link sends both names to the file's header instead.
        if (record && study && study->GetParent())
        {
            patient = DicomStringToUnicode(study->GetParent()->GetPatientName(),
                                           m_pHeader ? m_pHeader->GetCodePageString() : CStringA());
            description = Text(record->GetSeriesDescription());
        }
        else if (m_pHeader)
        {
            // Without a directory record the file itself names patient and series.
            patient = DicomStringToUnicode(m_pHeader->GetPatientName(), m_pHeader->GetCodePageString());
            if (CDicomTag* tag = m_pHeader->GetTag(0x0008, 0x103E))
                description = Text(tag->DataToCString("ISO_IR 192"));
            description.Trim();
        }
        // DICOM separates the parts of a name with a caret: DOE^JOHN is shown as "DOE JOHN".
        patient.Replace(u'^', u' ');
        title.Format(u"%s (%s)", patient.GetString(), description.GetString());
        m_staticFileSize.SetWindowText(u"");
        m_staticFileSize.ShowWindow(SW_HIDE);
    }
    else if (m_pHeader)
    {
        CString patient = DicomStringToUnicode(m_pHeader->GetPatientName(), m_pHeader->GetCodePageString());
        patient.Replace(u'^', u' ');
        title.Format(u"%s (%s)", patient.GetString(), Text(m_pHeader->GetPathFileName()).GetString());
        // Zero stands for no known size and hides the line; 1536 bytes would show as 1.50 KB.
        if (m_nFileSize)
        {
            CString size;
            size.Format(DialogText::Load(u"File Size: %0.2f KB").GetString(), double(m_nFileSize) / 1024.0);
            m_staticFileSize.SetWindowText(size);
            m_staticFileSize.ShowWindow(SW_SHOW);
        }
        else
        {
            m_staticFileSize.SetWindowText(u"");
            m_staticFileSize.ShowWindow(SW_HIDE);
        }
    }
    SetTitle(title);
    m_list.SetFocus();
    for (int id : {8016, 8017, 8018, 8019})
        if (CWnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
    // FALSE tells the framework that the focus is already set; TRUE would move it from the list to
    // the first control.
    return FALSE;
}

void CDlgDicomHeader::OnListFilled()
{
    // Both fields start at -1, so nothing is selected until a tag has been set. Rows may carry a
    // null tag, hence the test in the loop, and the first match wins.
    if (m_nGroup < 0 || m_nElement < 0) return;
    const auto& rows = m_list.Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].tag && rows[i].tag->GetGroup() == m_nGroup && rows[i].tag->GetElement() == m_nElement)
        {
            m_list.SelectRow(int(i));
            return;
        }
}

void CDlgDicomHeader::OnClickList()
{
    bool enable = false;
    if (m_list.GetSelectedCount() == 1)
    {
        const int row = m_list.GetFirstSelected();
        unsigned short group = 0, element = 0;
        // The tag is rebuilt from the texts of the first two columns; a row whose texts are no tag
        // leaves the button off.
        if (HeaderRowEngine::ParseRowTag(m_list.GetItemText(row, 0), m_list.GetItemText(row, 1), group,
                                         element))
        {
            // The dictionary's VR decides: bytes and sequences have no value text worth copying.
            const CStringA vr = CDicomTag(group, element).GetVR(group, element);
            enable = vr != "OB" && vr != "OW" && vr != "SQ" && vr != "UN";
        }
    }
    m_btnCopyValue.EnableWindow(enable);
}

void CDlgDicomHeader::OpenSequence(CDicomTag* sequence)
{
    CDlgSequence dlg(UINT(m_nHelpContext), m_pHeader, m_pHeader->GetCodePageString(), this);
    dlg.SetSequence(sequence);
    dlg.DoModal();
}

void CDlgDicomHeader::OnExportToTextFile()
{
    if (!m_pHeader) return;
    CString name, folder;
    if (!m_pSeries)
    {
        name = HeaderTextFile::ProposedName(Text(m_pHeader->GetFileName()));
        folder = Text(m_pHeader->GetFilePath());
    }
    else
    {
        // The series' folder, and the name of the file the copy was taken from.
        const CString path = Text(m_pSeries->GetPath());
        // "/data/ct/0001.dcm" gives the folder "/data/ct/", slash included; a path without a slash
        // is used whole.
        const int slash = path.ReverseFind(u'/');
        folder = slash >= 0 ? path.Left(slash + 1) : path;
        CDicomFile* file = m_pSeries->GetDicomFile();
        CString stem = file ? Text(file->GetFileName()) : CString();
        if (stem.IsEmpty()) stem = u"Series";
        name = HeaderTextFile::ProposedName(stem);
    }
    ExportHeader(name, folder, AfxGetApp()->GetMainWnd());
}

void CDlgDicomHeader::OnHelp()
{
    AfxGetApp()->HtmlHelp(static_cast<UINT_PTR>(m_nHelpContext), HH_HELP_CONTEXT);
}

void CDlgDicomHeader::OnOK()
{
    const int row = m_list.GetFirstSelected();
    // Without a selected row the value, group and element keep what they held before.
    if (row >= 0)
    {
        // At most 511 characters of the value are handed back.
        m_strValue = m_list.GetItemText(row, HeaderRowEngine::ValueColumn).Left(511);
        unsigned short group = 0, element = 0;
        if (HeaderRowEngine::ParseRowTag(m_list.GetItemText(row, 0), m_list.GetItemText(row, 1), group,
                                         element))
        {
            m_nGroup = group;
            m_nElement = element;
        }
    }
    EndDialog(IDOK);
}
