/*
 * Choosing a region in the list updates the text fields, sets the region as current in the shared
 * CUSRegions object and repaints the view. ShowRegion is the common path for the first display and
 * for later choices. The change takes effect at once and closing the dialog does not undo it. The
 * regions object is used through a plain pointer and must outlive the dialog.
 */
#include "MCDlgUSRegionDetails.h"

#include "CUSRegions.h"

#include <cstdio>

namespace
{
// The name at a table index, or "" for a value the table does not name.
template <size_t N, size_t M> CString Name(const char (&table)[N][M], long index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? CString::FromUtf8(table[index]) : CString();
}

// "%f" with a point under any locale.
CString Fixed(double value)
{
    char text[64];
    // Six decimals are written: 0.05 becomes "0.050000". Longer output is cut to fit the buffer.
    std::snprintf(text, sizeof text, "%f", value);
    for (char* p = text; *p; ++p)
        if (*p == ',') *p = '.';
    return CString::FromUtf8(text);
}
} // namespace

MCDlgUSRegionDetails::MCDlgUSRegionDetails(CUSRegions* regions, CWnd* view)
    : MCDialogEx(4437, nullptr, true), m_pRegions(regions), m_pView(view)
{
}

void MCDlgUSRegionDetails::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 3064, m_comboRegions);
    DDX_CBIndex(pDX, 3064, m_nRegion);
    DDX_Text(pDX, 3105, m_strSpatialFormat);
    DDX_Text(pDX, 3106, m_strUnitsX);
    DDX_Text(pDX, 3107, m_strUnitsY);
    DDX_Text(pDX, 3108, m_strDeltaX);
    DDX_Text(pDX, 3109, m_strDeltaY);
}

BOOL MCDlgUSRegionDetails::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    if (!m_pRegions || m_pRegions->GetUSRegionCount() == 0)
    {
        EndDialog(-1);
        return TRUE;
    }
    for (unsigned long i = 0; i < m_pRegions->GetUSRegionCount(); ++i)
    {
        const CUSRegion* region = m_pRegions->GetUSRegion(i);
        const CString type = region ? Name(CUSRegion::RegionDataType, region->GetDataType()) : CString();
        // Entries are numbered from 1 while indices start at 0, so region 0 reads "1: " and its
        // type. A missing region or an unnamed type leaves just the number, which keeps list
        // positions equal to region indices.
        m_comboRegions.AddString(CString::FromUtf8(std::to_string(i + 1) + ": ") + type);
    }
    // Set after the list is filled, because ShowRegion's UpdateData selects this index in it.
    m_nRegion = static_cast<int>(m_pRegions->GetCurrentUSRegion());
    ShowRegion(m_nRegion);
    GetDlgItem(IDCANCEL)->SetFocus();
    // FALSE keeps the focus set on the line before.
    return FALSE;
}

void MCDlgUSRegionDetails::ShowRegion(int index)
{
    // No selection (-1) or a null region blanks all five texts instead of leaving the previous
    // region's values.
    const CUSRegion* region =
        index >= 0 ? m_pRegions->GetUSRegion(static_cast<unsigned long>(index)) : nullptr;
    if (region)
    {
        m_strSpatialFormat = Name(CUSRegion::SpatialFormat, region->GetSpatialFormat());
        m_strUnitsX = Name(CUSRegion::Units, region->GetUnitsX());
        m_strUnitsY = Name(CUSRegion::Units, region->GetUnitsY());
        m_strDeltaX = Fixed(region->GetPhysicalDeltaX());
        m_strDeltaY = Fixed(region->GetPhysicalDeltaY());
    }
    else
        m_strSpatialFormat = m_strUnitsX = m_strUnitsY = m_strDeltaX = m_strDeltaY = CString();
    UpdateData(FALSE);
}

BOOL MCDlgUSRegionDetails::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    // One choice can send both notifications; the second applies the same region again.
    if (LOWORD(wParam) == 3064 && (code == CBN_SELCHANGE || code == CBN_CLOSEUP))
    {
        OnSelchangeRegion();
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

void MCDlgUSRegionDetails::OnSelchangeRegion()
{
    UpdateData(TRUE);
    ShowRegion(m_nRegion);
    // Guards the cast: an index of -1 would otherwise become a huge unsigned number.
    if (m_nRegion >= 0 && static_cast<unsigned long>(m_nRegion) < m_pRegions->GetUSRegionCount())
        m_pRegions->SetCurrentUSRegion(static_cast<unsigned long>(m_nRegion));
    // The view is optional and its window may already be gone.
    if (m_pView && m_pView->GetSafeHwnd()) m_pView->Invalidate(FALSE);
    GetDlgItem(IDCANCEL)->SetFocus();
}
