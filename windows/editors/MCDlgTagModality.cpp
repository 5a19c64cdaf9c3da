/*
 * Fills a combo box from the core's modality table, preselects the entry for the owner's
 * m_nModality and keeps code, description and row number in step with the selection. OnInitDialog
 * and each selection message end in OnSelchange, which recomputes these three members from the
 * list. An owner turns the element's text into m_nModality with RowOf before running the dialog,
 * and reads m_strCode afterwards.
 */
#include "MCDlgTagModality.h"

#include "CStringA.h"
#include "QtConvert.h"

#include <QString>

namespace
{
using Row = CDicomModality::CDicomModalityData;
constexpr int kRows = 55;
} // namespace

MCDlgTagModality::MCDlgTagModality(CWnd* parent) : MCDialogEx(4421, parent, true) {}

// Cutting at the first space drops padding and anything after it: "CT " gives "CT". A value that
// starts with a space leaves nothing, so it gives MODALITY_NONE just as an empty one does.
CDicomModality::CDicomModalityData::Modality MCDlgTagModality::RowOf(const CStringA& value)
{
    CStringA code = value;
    const int space = code.Find(' ');
    if (space >= 0) code = code.Left(space);
    if (code.IsEmpty()) return Row::MODALITY_NONE;
    return CDicomModality::GetModality(code.GetString());
}

void MCDlgTagModality::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 3050, m_comboModality);
    DDX_Text(pDX, 3092, m_strDescription);
}

BOOL MCDlgTagModality::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    // The list sorts itself; the empty first row is no code.
    for (int i = 1; i < kRows; ++i)
        m_comboModality.AddString(CString::FromUtf8(CDicomModality::clDicomModalities[i].m_szModality));
    // The first entry that begins with the owner's code: being sorted, the list finds "RT" before
    // "RTDOSE". Without a code nothing is chosen, so OK cannot write a code the user never picked.
    const int row = static_cast<int>(m_nModality);
    if (row > 0 && row < kRows)
    {
        const QString code = QString::fromUtf8(CDicomModality::clDicomModalities[row].m_szModality);
        for (int i = 0; i < m_comboModality.GetCount(); ++i)
        {
            CString entry;
            m_comboModality.GetLBText(i, entry);
            if (ToQString(entry).startsWith(code, Qt::CaseInsensitive))
            {
                m_comboModality.SetCurSel(i);
                break;
            }
        }
    }
    OnSelchange();
    return TRUE;
}

BOOL MCDlgTagModality::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    if (LOWORD(wParam) == 3050 && (code == CBN_SELCHANGE || code == CBN_CLOSEUP))
    {
        OnSelchange();
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

// With no selection it returns before touching the code, the description or the row number.
// Otherwise the whole code must match a table row, ignoring case, unlike the prefix match at
// start-up. Description and row number are cleared first, so a code without a row does not keep
// those of the previous choice.
void MCDlgTagModality::OnSelchange()
{
    UpdateData(TRUE);
    const int selected = m_comboModality.GetCurSel();
    if (selected < 0) return;
    m_comboModality.GetLBText(selected, m_strCode);
    m_strDescription.Empty();
    m_nModality = Row::MODALITY_NONE;
    const std::string code = m_strCode.ToUtf8();
    for (int i = 0; i < kRows; ++i)
        if (QString::fromUtf8(CDicomModality::clDicomModalities[i].m_szModality)
                .compare(QString::fromStdString(code), Qt::CaseInsensitive) == 0)
        {
            m_strDescription = CString::FromUtf8(CDicomModality::clDicomModalities[i].m_szDescription);
            m_nModality = CDicomModality::clDicomModalities[i].m_nModality;
            break;
        }
    UpdateData(FALSE);
}
