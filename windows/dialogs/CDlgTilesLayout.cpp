/*
 * Lets the user pick a tile grid and tries each choice on the view at once. OnInitDialog notes the
 * view's present grid, reads the stored choice and, where the two differ, shows the view's grid as
 * a user-defined one. A click or a spin step then follows one pattern: read the controls, change
 * the members, write the controls back and call ApplyLayout. The profile is written in OnOK, while
 * OnCancel works from the grid noted at the start. Each supported kind of view has its own profile
 * section, so their choices stay apart.
 */
#include "CDlgTilesLayout.h"

#include "CDicomDocView.h"
#include "CWinApp.h"
#include "QtConvert.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace
{
// The position in this table is both the button's offset from kFirstButton and the stored "Layout"
// value, so a new order would change what stored profiles mean. Index 5, for instance, is 2 rows
// by 3 columns on button 1526.
constexpr int kGrids[16][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 3}, {2, 3}, {3, 1}, {3, 2},
                               {3, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 1}, {4, 2}, {4, 3}, {4, 4}};

// The picture of a grid button: its cells outlined on white.
QIcon GridIcon(int nRows, int nColumns)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 0, 128));
    for (int j = 0; j < nRows; ++j)
        for (int k = 0; k < nColumns; ++k)
        {
            // Both edges come from the same formula, so neighbouring cells meet and the rounding
            // does not add up. Three columns run from 2 to 11, 11 to 20 and 20 to 30: widths of 9,
            // 9 and 10 pixels.
            const int x0 = 2 + k * 28 / nColumns, x1 = 2 + (k + 1) * 28 / nColumns;
            const int y0 = 2 + j * 28 / nRows, y1 = 2 + (j + 1) * 28 / nRows;
            painter.fillRect(x0 + 1, y0 + 1, x1 - x0 - 2, y1 - y0 - 2, QColor(160, 190, 230));
            painter.drawRect(x0, y0, x1 - x0 - 1, y1 - y0 - 1);
        }
    return QIcon(pixmap);
}

QAbstractButton* Button(CDialog& dialog, int nID)
{
    CWnd* pItem = dialog.GetDlgItem(nID);
    return pItem ? qobject_cast<QAbstractButton*>(pItem->GetWidget()) : nullptr;
}

// The fixed grid buttons: checked one by index, or none.
void ExchangeLayout(CDialog& dialog, CDataExchange* pDX, int& nLayout)
{
    if (pDX->m_bSaveAndValidate)
    {
        // With no button down the index stays -1, which stands for no fixed grid.
        nLayout = -1;
        for (int i = 0; i < 16; ++i)
            if (QAbstractButton* b = Button(dialog, CDlgTilesLayout::kFirstButton + i); b && b->isChecked())
                nLayout = i;
        return;
    }
    QButtonGroup* pGroup = nullptr;
    for (int i = 0; i < 16; ++i)
        if (QAbstractButton* b = Button(dialog, CDlgTilesLayout::kFirstButton + i))
        {
            pGroup = b->group();
            // An exclusive group keeps one button down; "none" needs the group released for a moment.
            if (pGroup) pGroup->setExclusive(false);
            b->setChecked(i == nLayout);
            if (pGroup) pGroup->setExclusive(true);
        }
}
} // namespace

CDlgTilesLayout::CDlgTilesLayout(CDicomDocView* pView) : MCDialogEx(1008, nullptr, true), m_pView(pView)
{
    MapNotify(kRowsSpin, UDN_DELTAPOS,
              [this](NMHDR* pNMHDR, LRESULT* pResult)
              {
                  OnSpin(m_nUserRows, reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
                  *pResult = 0;
              });
    MapNotify(kColumnsSpin, UDN_DELTAPOS,
              [this](NMHDR* pNMHDR, LRESULT* pResult)
              {
                  OnSpin(m_nUserColumns, reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
                  *pResult = 0;
              });
}

void CDlgTilesLayout::GetGrid(int nIndex, int& nRows, int& nColumns)
{
    // An index outside the table, such as -1, leaves the caller's values untouched; ApplyLayout
    // relies on this.
    if (nIndex < 0 || nIndex > 15) return;
    nRows = kGrids[nIndex][0];
    nColumns = kGrids[nIndex][1];
}

CString CDlgTilesLayout::GetToolTipText(int nID)
{
    if (nID >= kFirstButton && nID < kFirstButton + 16)
    {
        const int i = nID - kFirstButton;
        CString text;
        text.Format(u"%dx%d", kGrids[i][0], kGrids[i][1]);
        return text;
    }
    if (nID == kRowsBox || nID == kRowsSpin) return CString(u"Rows");
    if (nID == kColumnsBox || nID == kColumnsSpin) return CString(u"Columns");
    return CString();
}

const char16_t* CDlgTilesLayout::GetSection(const CDicomDocView* pView)
{
    if (!pView) return nullptr;
    switch (pView->GetViewKind())
    {
    case CDicomDocView::Kind::Series:
        return u"SeriesView Tiles Layout";
    case CDicomDocView::Kind::Image:
        return u"ImageView Tiles Layout";
    default:
        return nullptr;
    }
}

void CDlgTilesLayout::DoDataExchange(CDataExchange* pDX)
{
    ExchangeLayout(*this, pDX, m_nLayout);
    DDX_Check(pDX, kUserDefined, m_bUserDefined);
    DDX_Text(pDX, kRowsBox, m_nUserRows);
    DDX_Text(pDX, kColumnsBox, m_nUserColumns);
}

// Uses m_pView without a check: OnInitDialog calls it only after GetSection has returned a
// section, which it does not do for a null view. With nothing stored, a series view starts at
// index 1 (1 x 2) and an image view at index 0 (1 x 1).
void CDlgTilesLayout::ReadStored()
{
    const bool bSeries = m_pView->GetViewKind() == CDicomDocView::Kind::Series;
    const char16_t* section = GetSection(m_pView);
    CWinApp* pApp = AfxGetApp();
    if (!pApp || !section) return;
    m_bUserDefined = pApp->GetProfileInt(section, u"User Defined", 0) != 0;
    // The cast turns the unsigned profile value back into the -1 that OnOK may have stored.
    m_nLayout = static_cast<int>(pApp->GetProfileInt(section, u"Layout", bSeries ? 1 : 0));
    m_nUserRows = static_cast<int>(pApp->GetProfileInt(section, u"User Rows", 1));
    m_nUserColumns = static_cast<int>(pApp->GetProfileInt(section, u"User Columns", bSeries ? 2 : 1));
    m_nRows = static_cast<int>(pApp->GetProfileInt(section, u"Rows", 1));
    m_nColumns = static_cast<int>(pApp->GetProfileInt(section, u"Columns", bSeries ? 2 : 1));
    // Stored values out of the dialog's range are read as its nearest limits.
    m_nUserRows = std::clamp(m_nUserRows, 1, 16);
    m_nUserColumns = std::clamp(m_nUserColumns, 1, 16);
    m_nRows = std::clamp(m_nRows, 1, 16);
    m_nColumns = std::clamp(m_nColumns, 1, 16);
    if (m_nLayout < -1 || m_nLayout > 15) m_nLayout = -1;
}

BOOL CDlgTilesLayout::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    if (!GetSection(m_pView))
    {
        EndDialog(-1);
        return TRUE;
    }
    unsigned r = 1, c = 1;
    m_pView->GetTilesLayout(r, c);
    m_nOpenRows = r;
    m_nOpenColumns = c;
    ReadStored();
    const int nRows = static_cast<int>(r), nColumns = static_cast<int>(c);
    // The view's actual grid wins over the stored one. If a fixed 2 x 2 is stored but the view
    // shows 3 rows by 5 columns, the dialog opens as user-defined with 3 and 5.
    if (m_bUserDefined)
    {
        if (nRows != m_nUserRows || nColumns != m_nUserColumns)
        {
            m_bViewDiffered = true;
            m_nUserRows = nRows;
            m_nUserColumns = nColumns;
        }
    }
    else if (nRows != m_nRows || nColumns != m_nColumns)
    {
        m_bUserDefined = TRUE;
        m_bViewDiffered = true;
        m_nUserRows = nRows;
        m_nUserColumns = nColumns;
    }
    m_nSavedLayout = m_nLayout;
    // The base class ran its exchange before the stored values were read, so the controls are
    // filled again here.
    UpdateData(FALSE);
    for (int i = 0; i < 16; ++i)
        if (QAbstractButton* b = Button(*this, kFirstButton + i))
        {
            b->setIcon(GridIcon(kGrids[i][0], kGrids[i][1]));
            b->setIconSize(QSize(32, 32));
            b->setToolTip(ToQString(GetToolTipText(kFirstButton + i)));
        }
    for (int nID : {kRowsBox, kRowsSpin, kColumnsBox, kColumnsSpin})
        if (CWnd* pItem = GetDlgItem(nID); pItem && pItem->GetWidget())
            pItem->GetWidget()->setToolTip(ToQString(GetToolTipText(nID)));
    return TRUE;
}

void CDlgTilesLayout::ApplyLayout()
{
    if (!m_pView) return;
    if (m_bUserDefined)
        m_pView->SetTilesLayout(static_cast<unsigned>(m_nUserRows), static_cast<unsigned>(m_nUserColumns), 1);
    else
    {
        // For index -1 GetGrid changes nothing, and the rows and columns last stored or applied
        // are used again.
        GetGrid(m_nLayout, m_nRows, m_nColumns);
        m_pView->SetTilesLayout(static_cast<unsigned>(m_nRows), static_cast<unsigned>(m_nColumns), 1);
    }
    m_pView->FitTilesToView();
}

void CDlgTilesLayout::OnSpin(int& nValue, int nDelta)
{
    // This exchange must come first. It refreshes nValue, a reference to m_nUserRows or
    // m_nUserColumns, from its box, and it would overwrite the user-defined flag if that were set
    // earlier.
    UpdateData(TRUE);
    m_bUserDefined = TRUE;
    // The upper arrow's delta is negative: it adds one.
    nValue -= nDelta;
    // Stepping down from 1 stays at 1, and stepping up from 16 stays at 16.
    if (nValue == 0)
        nValue = 1;
    else if (nValue > 16 || nValue < 0)
        nValue = 16;
    UpdateData(FALSE);
    ApplyLayout();
}

BOOL CDlgTilesLayout::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nID = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && nID >= kFirstButton && nID < kFirstButton + 16)
    {
        // The first exchange picks up the button just pressed as m_nLayout; the second clears the
        // user-defined box, whose old state the first had read back.
        UpdateData(TRUE);
        m_bUserDefined = FALSE;
        UpdateData(FALSE);
        ApplyLayout();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && nID == kUserDefined)
    {
        UpdateData(TRUE);
        if (m_bUserDefined)
        {
            // Ticking the box remembers the fixed grid and releases its button; clearing the box
            // brings it back. With 2 x 3 chosen, index 5 goes to m_nSavedLayout and m_nLayout
            // becomes -1.
            m_nSavedLayout = m_nLayout;
            m_nLayout = -1;
        }
        else
            m_nLayout = m_nSavedLayout;
        UpdateData(FALSE);
        ApplyLayout();
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

void CDlgTilesLayout::OnOK()
{
    UpdateData(TRUE);
    const char16_t* section = GetSection(m_pView);
    if (CWinApp* pApp = AfxGetApp(); pApp && section)
    {
        // m_nRows and m_nColumns have no control of their own: they hold what ReadStored found or
        // what ApplyLayout last took from a fixed grid.
        pApp->WriteProfileInt(section, u"Layout", m_nLayout);
        pApp->WriteProfileInt(section, u"Rows", m_nRows);
        pApp->WriteProfileInt(section, u"Columns", m_nColumns);
        pApp->WriteProfileInt(section, u"User Defined", m_bUserDefined ? 1 : 0);
        pApp->WriteProfileInt(section, u"User Rows", m_nUserRows);
        pApp->WriteProfileInt(section, u"User Columns", m_nUserColumns);
    }
    EndDialog(IDOK);
}

void CDlgTilesLayout::OnCancel()
{
    // The view goes back to the grid it showed when the dialog opened, whatever was previewed since.
    if (m_pView)
    {
        unsigned r = 1, c = 1;
        m_pView->GetTilesLayout(r, c);
        // A view that already shows the opening grid is not laid out again.
        if (r != m_nOpenRows || c != m_nOpenColumns)
        {
            m_pView->SetTilesLayout(m_nOpenRows, m_nOpenColumns, 1);
            m_pView->FitTilesToView();
        }
    }
    MCDialogEx::OnCancel();
}
