/*
 * Uses the list control as the working copy of the presets: opening fills it with one row per
 * preset, the buttons and cell edits change its rows, and OK turns the rows back into presets,
 * replaces the opener's list and saves it. A cancel therefore drops the edits. Applying a row is
 * different, as it acts on the active document at once, however the dialog ends. Inserting,
 * deleting and moving end a running cell edit first, because an edit refers to its cell by row
 * index and these steps can shift the rows.
 */
#include "CDlgCustomWindows.h"

#include "MoveIcons.h"

#include "CDicomDoc.h"
#include "CWinApp.h"
#include "DialogText.h"
#include "LevelWindowStore.h"
#include "WinServices.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <cstdio>

namespace
{
constexpr int kListId = 4003;
// Row texts are read up to this many characters, as the list's own buffers do.
constexpr int kCellChars = 255;

// Reads a leading whole number and ignores what follows: "40 x" gives 40, while an empty cell or
// plain words give 0.
int CellNumber(const CString& text)
{
    int value = 0;
    const std::string ansi = text.ToAnsi();
    return std::sscanf(ansi.c_str(), "%d", &value) == 1 ? value : 0;
}

CString Decimal(int value)
{
    CString text;
    text.Format(u"%d", value);
    return text;
}
} // namespace

CDlgCustomWindows::CDlgCustomWindows() : MCDialogEx(1038, nullptr, true)
{
    m_font.CreatePointFont(80, u"MS Sans Serif");
    MapCommand(8024, [this]() { OnInsertWindow(); });
    MapCommand(8023, [this]() { OnDeleteRows(); });
    MapCommand(8025, [this]() { OnApplyWindow(); });
    MapCommand(8000, [this]() { OnHelp(); });
    MapMoveButtons(*this);
    MapNotify(kListId, NM_DBLCLK, [this](NMHDR* p, LRESULT* r) { OnDblClkList(p, r); });
}

void CDlgCustomWindows::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, kListId, m_list);
    DDX_MoveButtons(pDX, m_btnFirst, m_btnPrevious, m_btnNext, m_btnLast);
    DDX_Control(pDX, 8025, m_btnApply);
    DDX_Control(pDX, 8023, m_btnDelete);
}

BOOL CDlgCustomWindows::OnInitDialog()
{
    if (!m_pLevelWindows)
    {
        EndDialog(-1);
        return FALSE;
    }
    MCDialogEx::OnInitDialog();
    InitListColumns(&m_list, {{DialogText::Load(CString(u"Title")), 200},
                              {DialogText::Load(CString(u"Level")), 100},
                              {DialogText::Load(CString(u"Window")), 100}});
    m_list.m_font.CreatePointFont(80, u"MS Sans Serif");
    m_list.DeleteAllItems();
    for (const LEVELWINDOW& lw : *m_pLevelWindows)
    {
        const int row = m_list.InsertItem(m_list.GetItemCount(), GetLevelWindowTitle(lw));
        m_list.SetItemText(row, 1, Decimal(lw.nLevel));
        m_list.SetItemText(row, 2, Decimal(lw.nWindow));
    }
    ShowMoveIcons(m_btnFirst, m_btnPrevious, m_btnNext, m_btnLast);
    // Catches selection changes that send no command, such as those made with the arrow keys. It
    // is connected after the rows are filled in, and the connection ends with the tree widget.
    if (auto* tree = qobject_cast<QTreeWidget*>(m_list.GetWidget()))
        QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree, [this]() { UpdateButtons(); });
    m_btnApply.EnableWindow(FALSE);
    m_btnDelete.EnableWindow(FALSE);
    return TRUE;
}

BOOL CDlgCustomWindows::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The command runs first because it may add, delete or select rows; the button states are then
    // taken from the result, provided the window still exists.
    const BOOL handled = MCDialogEx::OnCommand(wParam, lParam);
    if (GetSafeHwnd()) UpdateButtons();
    return handled;
}

void CDlgCustomWindows::UpdateButtons()
{
    if (!m_list.GetSafeHwnd()) return;
    const UINT selected = m_list.GetSelectedCount();
    m_btnApply.EnableWindow(selected == 1 && g_pDicomDoc.load() != nullptr);
    m_btnDelete.EnableWindow(selected >= 1);
}

int CDlgCustomWindows::FirstSelected() const
{
    return m_list.GetNextItem(-1, LVNI_SELECTED);
}

void CDlgCustomWindows::OnInsertWindow()
{
    m_list.EndEdit();
    const int row = m_list.InsertItem(m_list.GetItemCount(), u"");
    m_list.SetItemText(row, 1, u"0");
    m_list.SetItemText(row, 2, u"0");
    // Index -1 addresses every row. Clearing the old selection leaves the new row as the only one
    // selected, which "Apply Window" requires.
    m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(row);
    m_list.SetFocus();
    // BeginEdit works on the cell named by these two fields, so they are set before it; the new
    // row opens in its title.
    m_list.m_nEditItem = row;
    m_list.m_nEditSubItem = 0;
    m_list.BeginEdit();
}

void CDlgCustomWindows::OnDeleteRows()
{
    m_list.EndEdit();
    // The search restarts at the top after each deletion because the rows below move up: with rows
    // 1 and 2 selected, deleting row 1 turns row 2 into row 1, which the next search finds.
    for (int row = FirstSelected(); row >= 0; row = FirstSelected())
        m_list.DeleteItem(row);
}

void CDlgCustomWindows::MoveRow(MCCellEditList::RowMove move)
{
    m_list.EndEdit();
    // 3 is the number of columns made in OnInitDialog and must follow a change there.
    m_list.MoveSelectedRow(move, 3, kCellChars);
}

void CDlgCustomWindows::OnApplyWindow()
{
    const int r = FirstSelected();
    // The shared pointer is loaded once, so the null check and the call below use the same value.
    CDicomDoc* pDoc = g_pDicomDoc.load();
    if (r < 0 || !pDoc) return;
    pDoc->ChangeWindowLevel(CellNumber(m_list.GetItemText(r, 1)), CellNumber(m_list.GetItemText(r, 2)));
}

void CDlgCustomWindows::OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pItem = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    *pResult = 0;
    // A double click beside the rows reports -1 and starts no edit.
    if (pItem->iItem < 0 || pItem->iSubItem < 0) return;
    m_list.m_nEditItem = pItem->iItem;
    m_list.m_nEditSubItem = pItem->iSubItem;
    m_list.BeginEdit();
}

void CDlgCustomWindows::OnHelp()
{
    AfxGetApp()->HtmlHelp(0x20000 + 1038, HH_HELP_CONTEXT);
}

void CDlgCustomWindows::OnOK()
{
    // Enter in a cell ends its edit and leaves the dialog open.
    if (m_list.GetEditBox())
    {
        m_list.OnEndEdit();
        return;
    }
    const int n = m_list.GetItemCount();
    // The menu needs at least one preset; an empty list would leave its items pointing at nothing.
    if (n == 0)
    {
        MessageBox(DialogText::Load(CString(u"Please keep at least one preset")), nullptr,
                   MB_OK | MB_ICONWARNING);
        return;
    }
    // Built apart from the opener's list, which stays whole until every row has been read. The
    // order of the rows becomes the order of the presets, and a level or window that is no number
    // goes in as 0.
    std::vector<LEVELWINDOW> list;
    list.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        AddLevelWindow(list, MakeLevelWindow(m_list.GetItemText(i, 0).Left(kCellChars),
                                             CellNumber(m_list.GetItemText(i, 1)),
                                             CellNumber(m_list.GetItemText(i, 2))));
    *m_pLevelWindows = std::move(list);
    SaveLevelWindows(*m_pLevelWindows);
    MCDialogEx::OnOK();
}
