/*
 * Keeps a 7 x 7 grid of edits, a size box, a divider and an offset in step and turns them into the
 * one mask that the preview and the opener use. A change in a cell goes from OnCommand through
 * OnChangeMaskValue to UpdateDivider, which works out the divider from the enabled cells. Choosing
 * a size enables a block of the grid and clears the cells. OnPreview and OnOK read the controls
 * before they fill m_maskList, and both OK and Cancel undo the preview before the dialog closes.
 */
#include "CDlgSimpleMask.h"

#include "CDicomDoc.h"
#include "CEdit.h"
#include "CWaitCursor.h"
#include "CWinApp.h"
#include "MCImage.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// The cells' ids run row by row, so row r, column c has id 7045 + 7 * r + c: the grid's centre,
// row 3 column 3, is cell 24 with id 7069.
constexpr int kFirstCell = 7045;
constexpr int kDivider = 7044;
constexpr int kOffset = 7041;
constexpr int kSize = 5018;

// An edit whose text begins with '-' sits out the exchange both ways: a sign alone is not a number yet,
// and a negative number typed in keeps its text.
bool StartsWithMinus(CDataExchange* pDX, int id)
{
    return GetWidgetText(pDX->PrepareCtrl(id)).Left(1) == u"-";
}

void ExchangeNumber(CDataExchange* pDX, int id, int& value)
{
    if (!StartsWithMinus(pDX, id)) DDX_Text(pDX, id, value);
}
} // namespace

CDlgSimpleMask::CDlgSimpleMask(CDicomDoc* pDoc, CDicomSeries* pSeries, CWnd* pParent)
    : MCDialogEx(1050, pParent, true), m_pDoc(pDoc), m_pSeries(pSeries), m_preview(pSeries)
{
    // m_preview is declared after m_pImageCopy and so is built later; its source can only be
    // fetched here in the body.
    m_pImageCopy = m_preview.GetSource();
    MapCommand(8001, [this]() { OnPreview(); });
    MapCommand(8054, [this]() { OnResetArray(); });
    MapCommand(8000, [this]() { OnHelp(); });
}

CDlgSimpleMask::~CDlgSimpleMask()
{
    m_maskList.nMaskNum = 0;
}

void CDlgSimpleMask::DoDataExchange(CDataExchange* pDX)
{
    MCDialogEx::DoDataExchange(pDX);
    for (int i = 0; i < 49; ++i)
        ExchangeNumber(pDX, kFirstCell + i, m_nMask[i]);
    ExchangeNumber(pDX, kDivider, m_nDivider);
    ExchangeNumber(pDX, kOffset, m_nOffset);
    DDX_Control(pDX, kSize, m_comboSize);
    DDX_CBIndex(pDX, kSize, m_nSize);
}

BOOL CDlgSimpleMask::OnInitDialog()
{
    // The sizes are there before the first exchange chooses one.
    if (CWnd* pCombo = GetDlgItem(kSize); pCombo && !m_comboSize.GetSafeHwnd())
    {
        m_comboSize.SubclassWindow(pCombo->GetWidget());
        for (const char16_t* size : {u"2 X 2", u"3 X 3", u"5 X 5", u"7 X 7"})
            m_comboSize.AddString(size);
    }
    MCDialogEx::OnInitDialog();
    // EnableBlock works through m_pEdit, so the pointers are fetched first. Until then they are
    // null, and OnChangeMaskValue ignores change notices that come during the first exchange.
    SetEditorArray();
    Enable3X3Mask();
    // The focus stays in the block's first cell.
    return FALSE;
}

BOOL CDlgSimpleMask::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == EN_CHANGE && id >= kFirstCell && id < kFirstCell + 49)
    {
        OnChangeMaskValue(id - kFirstCell);
        return TRUE;
    }
    if (code == EN_CHANGE && id == kDivider)
    {
        OnChangeDivider();
        return TRUE;
    }
    if (code == EN_CHANGE && id == kOffset) return TRUE;
    if (code == CBN_SELCHANGE && id == kSize)
    {
        OnSelChangeSize();
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

void CDlgSimpleMask::SetEditorArray()
{
    for (int i = 0; i < 49; ++i)
        m_pEdit[i] = GetDlgItem(kFirstCell + i);
}

void CDlgSimpleMask::EnableBlock(int first, int last)
{
    // Disabling a cell also takes it out of the divider's sum. The block 2..3 leaves cells 16, 17,
    // 23 and 24 enabled.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (CWnd* p = m_pEdit[7 * r + c])
                p->EnableWindow(r >= first && r <= last && c >= first && c <= last);
    if (auto* pFocus = dynamic_cast<CEdit*>(m_pEdit[7 * first + first]))
    {
        pFocus->SetFocus();
        pFocus->SetSel(0, -1);
    }
    else if (CWnd* p = m_pEdit[7 * first + first])
        p->SetFocus();
}

void CDlgSimpleMask::Enable2X2Mask()
{
    // The centre cell is the block's lower right.
    EnableBlock(2, 3);
}

void CDlgSimpleMask::Enable3X3Mask()
{
    EnableBlock(2, 4);
}

void CDlgSimpleMask::Enable5X5Mask()
{
    EnableBlock(1, 5);
}

void CDlgSimpleMask::Enable7X7Mask()
{
    EnableBlock(0, 6);
}

void CDlgSimpleMask::OnSelChangeSize()
{
    UpdateData(TRUE);
    switch (m_nSize)
    {
    case 0:
        UpdateData(FALSE);
        Enable2X2Mask();
        break;
    case 2:
        UpdateData(FALSE);
        Enable5X5Mask();
        break;
    case 3:
        UpdateData(FALSE);
        Enable7X7Mask();
        break;
    default:
        Enable3X3Mask();
        break;
    }
    // Clearing after a size change keeps coefficients of a larger block from staying behind in
    // disabled cells, where UpdateMaskList would still pick them up.
    OnResetArray();
}

void CDlgSimpleMask::OnResetArray()
{
    m_nDivider = 1;
    for (int& v : m_nMask)
        v = 0;
    // While the lock is set, a change notice from a cell leaves UpdateDivider at once, so no
    // divider is worked out from a half-cleared grid.
    m_bLockUpdateDivider = true;
    for (CWnd* p : m_pEdit)
        if (p) p->SetWindowText(u"0");
    SetDlgItemText(kDivider, u"1");
    // The offset is not reset: its member goes back into its box.
    CDataExchange dx(this, FALSE);
    try
    {
        ExchangeNumber(&dx, kOffset, m_nOffset);
    }
    catch (const CUserException&)
    {
    }
    m_bLockUpdateDivider = false;
}

void CDlgSimpleMask::OnChangeMaskValue(int nCell)
{
    if (nCell < 0 || nCell >= 49 || !m_pEdit[nCell] || m_pEdit[nCell]->GetWindowTextLength() == 0) return;
    UpdateDivider();
}

int CDlgSimpleMask::CellValue(int nCell) const
{
    CWnd* p = m_pEdit[nCell];
    if (!p) return 0;
    const std::string text = p->GetWindowText().Left(255).ToUtf8();
    int value = 0;
    return std::sscanf(text.c_str(), "%d", &value) == 1 ? value : 0;
}

void CDlgSimpleMask::UpdateDivider()
{
    if (m_bLockUpdateDivider) return;
    UpdateData(TRUE);
    long long sum = 0;
    for (int i = 0; i < 49; ++i)
        if (m_pEdit[i] && m_pEdit[i]->IsWindowEnabled()) sum += CellValue(i);
    // The sum is 64 bits wide and capped to fit an int: two cells of 2000000000 give 2147483647.
    // The rows 1 2 1, 2 4 2, 1 2 1 give 16; an 8 surrounded by eight -1 gives 0, which becomes 1.
    m_nDivider = static_cast<int>(std::min<long long>(std::llabs(sum), 0x7FFFFFFF));
    if (m_nDivider == 0) m_nDivider = 1;
    UpdateData(FALSE);
}

void CDlgSimpleMask::OnChangeDivider()
{
    UpdateData(TRUE);
    if (m_nDivider == 0)
    {
        m_nDivider = 1;
        UpdateData(FALSE);
    }
}

void CDlgSimpleMask::UpdateMaskList()
{
    // The text is read instead of m_nMask because ExchangeNumber skips a cell that starts with a
    // minus sign: a cell changed from 3 to -5 leaves 3 in m_nMask, while CellValue returns -5.
    for (int i = 0; i < 49; ++i)
        m_kernel[0][i / 7][i % 7] = CellValue(i);
    m_dividers[0] = m_nDivider;
    m_offsets[0] = m_nOffset;
    m_maskList.nMaskSize = m_nSize;
    m_maskList.nMaskNum = 1;
    m_maskList.nApplyMode = 0;
    // The list refers to the dialog's own arrays, so a copy of it must not outlive the dialog.
    m_maskList.Mask = m_kernel;
    m_maskList.nDivider = m_dividers;
    m_maskList.nOffset = m_offsets;
    m_maskList.nUseThreshold = 0;
    m_maskList.nThreshold = 0;
}

void CDlgSimpleMask::OnPreview()
{
    UpdateData(TRUE);
    UpdateMaskList();
    if (!m_preview.ShowFiltered([this](CImageProc& proc) { return proc.CustomMask(m_maskList); })) return;
    if (m_pDoc) m_pDoc->RedrawImageViews(false);
}

void CDlgSimpleMask::GiveBackImage()
{
    m_preview.Restore();
    m_pImageCopy = m_preview.GetSource();
}

void CDlgSimpleMask::OnOK()
{
    UpdateData(TRUE);
    UpdateMaskList();
    // The preview is undone before the dialog ends, so that the opener does not run the mask over
    // an already filtered frame.
    GiveBackImage();
    EndDialog(IDOK);
}

void CDlgSimpleMask::OnCancel()
{
    GiveBackImage();
    EndDialog(IDCANCEL);
}

void CDlgSimpleMask::OnHelp()
{
    if (CWinApp* pApp = AfxGetApp()) pApp->HtmlHelp(static_cast<UINT_PTR>(m_nHelpContext), HH_HELP_CONTEXT);
}
