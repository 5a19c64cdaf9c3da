/*
 * Lists the series of m_pDoc, one row each, and turns the user's selection into m_nSelected. Row i
 * always stands for series i of the document, and the selection handler depends on that to get
 * from a row to its series. m_pDoc must be set before the dialog opens, because OnInitDialog fills
 * the rows once. IsDicom is the common test for filling, selecting and previewing.
 */
#include "CDlgImportSeries.h"

#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDlgSeriesPreview.h"
#include "DialogText.h"
#include "DicomUnicode.h"
#include "Utility.h"

#include <string>

CDlgImportSeries::CDlgImportSeries() : MCDialogEx(1026, nullptr, true)
{
    MapNotify(kList, LVN_ITEMCHANGED, [this](NMHDR* p, LRESULT* r) { OnItemChangedList(p, r); });
    MapCommand(kPreview, [this]() { OnPreview(); });
}

void CDlgImportSeries::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, kList, m_listSeries);
}

bool CDlgImportSeries::IsDicom(const CDicomSeries& series)
{
    return series.IsDicomFile() || series.IsDicomSeries();
}

BOOL CDlgImportSeries::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    InitSeriesList();
    FillSeriesList();
    // Nothing is selected yet; OnItemChangedList enables both buttons once a DICOM row is.
    if (CWnd* p = GetDlgItem(IDOK)) p->EnableWindow(FALSE);
    if (CWnd* p = GetDlgItem(kPreview)) p->EnableWindow(FALSE);
    return TRUE;
}

void CDlgImportSeries::InitSeriesList()
{
    m_listSeries.SetExtendedStyle(m_listSeries.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    InitListColumns(&m_listSeries, {{CString(u"#"), 30},
                                    {DialogText::Load(CString(u"Patient Name")), 140},
                                    {DialogText::Load(CString(u"Study Description")), 110},
                                    {DialogText::Load(CString(u"Study Date")), 80},
                                    {DialogText::Load(CString(u"Series Description")), 110},
                                    {DialogText::Load(CString(u"Acquisition Date")), 90},
                                    {DialogText::Load(CString(u"Acquisition Time")), 100}});
}

void CDlgImportSeries::FillSeriesList()
{
    m_listSeries.DeleteAllItems();
    if (!m_pDoc) return;
    for (int i = 0; i < m_pDoc->GetSeriesCount(); ++i)
    {
        // The row is inserted before the series is examined, so a null or non-DICOM series still
        // takes its place and the later rows keep their index. The number shown is one higher:
        // series 0 appears as 1.
        m_listSeries.InsertItem(i, CString::FromUtf8(std::to_string(i + 1)));
        CDicomSeries* pSeries = m_pDoc->GetSeries(i);
        CDicomFile* pFile = pSeries ? pSeries->GetDicomFile() : nullptr;
        // A null series leaves pFile null, so the first test already stops it and IsDicom gets a
        // real object.
        if (!pFile || !IsDicom(*pSeries))
        {
            m_listSeries.SetItemText(i, 1, CString(u"(is not a dicom file)"));
            continue;
        }
        // The character set belongs to the file, so it is read anew for each row; the texts of two
        // series may need different conversions.
        const CStringA charset = pFile->GetCodePageString();
        const auto text = [&](const CStringA& value) { return DicomStringToUnicode(value, charset); };
        m_listSeries.SetItemText(i, 1, text(pFile->GetPatientName()));
        m_listSeries.SetItemText(i, 2, text(pFile->GetStudyDescription()));
        m_listSeries.SetItemText(i, 3, text(FormatDate(pFile->GetStudyDate())));
        m_listSeries.SetItemText(i, 4, text(pFile->GetSeriesDescription()));
        m_listSeries.SetItemText(i, 5, text(FormatDate(pFile->GetAcquisitionDate())));
        m_listSeries.SetItemText(i, 6, text(FormatTime(pFile->GetAcquisitionTime(), false)));
    }
}

void CDlgImportSeries::OnItemChangedList(NMHDR*, LRESULT* pResult)
{
    // This notification also comes for a row losing its selection and for other state changes, so
    // the list itself is asked for the present selection; -1 means none.
    const int s = m_listSeries.GetNextItem(-1, LVNI_SELECTED);
    CWnd* pOpen = GetDlgItem(IDOK);
    CWnd* pPreview = GetDlgItem(kPreview);
    CDicomSeries* pSeries = m_pDoc && s >= 0 ? m_pDoc->GetSeries(s) : nullptr;
    const bool bDicom = pSeries && IsDicom(*pSeries);
    // A non-DICOM row counts as no choice: selecting it sets m_nSelected to -1 and disables Open
    // and Preview, even if a valid row was selected before.
    m_nSelected = bDicom ? s : -1;
    if (pOpen) pOpen->EnableWindow(bDicom);
    if (pPreview) pPreview->EnableWindow(bDicom);
    *pResult = 0;
}

void CDlgImportSeries::OnPreview()
{
    // The series is looked up by index and tested again here, since no pointer is kept from the
    // selection handler.
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetSeries(m_nSelected) : nullptr;
    if (pSeries && IsDicom(*pSeries))
    {
        CDlgSeriesPreview dlg(pSeries, nullptr);
        dlg.DoModal();
    }
}
