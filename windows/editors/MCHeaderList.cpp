/*
 * Fills and paints the element list and turns mouse input on the underlying Qt tree into the two
 * callbacks the dialogs set. PreSubclassWindow hooks the tree, InitColumns creates the columns and
 * stores the double-click callback, and SetRows then replaces the content. When a row is opened, a
 * dialog passes the viewer kind to OpenViewer, which shows the matching window. Copying to the
 * clipboard goes through the same class, so failures are reported in one way.
 */
#include "MCHeaderList.h"

#include "CWinApp.h"
#include "DialogText.h"
#include "MCDialogEx.h"
#include "MCDlgHexEditor.h"
#include "MCDlgTagNumberSmall.h"
#include "WinServices.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTreeWidget>

namespace
{
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Watches the list's viewport for the clicks the dialogs act on.
class ClickWatcher : public QObject
{
  public:
    ClickWatcher(MCHeaderList* list, QObject* parent) : QObject(parent), m_list(list) {}
    // Returning false lets the tree go on handling the release itself; the watcher only listens.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_list->m_onClick)
            m_list->m_onClick();
        return false;
    }

  private:
    MCHeaderList* m_list;
};
} // namespace

// The tree owns the watcher and is the context of the connection, so both end with it. They hold a
// plain pointer to this list, which must therefore outlive the tree. The callbacks are tested at
// each event, so they may be set or changed after this point.
void MCHeaderList::PreSubclassWindow()
{
    MCListColor::PreSubclassWindow();
    auto* tree = qobject_cast<QTreeWidget*>(GetWidget());
    if (!tree) return;
    tree->viewport()->installEventFilter(new ClickWatcher(this, tree));
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                     [this](QTreeWidgetItem*, int)
                     {
                         if (m_onDoubleClick) m_onDoubleClick();
                     });
}

void MCHeaderList::SetRows(std::vector<HeaderRow> rows)
{
    DeleteAllItems();
    m_rows = std::move(rows);
    auto* tree = qobject_cast<QTreeWidget*>(GetWidget());
    // A row has six cells; the smaller number keeps the loops within both the cells and the
    // columns that exist. With no columns yet, only the first cell's text would be inserted, so
    // InitColumns has to come first.
    const int columns = std::min(GetColumnCount(), 6);
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        const HeaderRow& row = m_rows[i];
        const int item = InsertItem(int(i), row.cells[0]);
        for (int c = 1; c < columns; ++c)
            SetItemText(item, c, row.cells[c]);
        if (QTreeWidgetItem* it = tree ? tree->topLevelItem(item) : nullptr)
            for (int c = 0; c < columns; ++c)
            {
                it->setForeground(c, ToQColor(HeaderRowEngine::TextColour(row.style, c)));
                it->setBackground(c, ToQColor(HeaderRowEngine::BackColour(row.style, c)));
            }
    }
}

// Qt's current row is tried first and counts only while it is selected. The scan of the item
// states is the fallback, and needs both flags on the same row.
int MCHeaderList::GetFocusedSelected() const
{
    // A click makes its row the tree's current one; a row selected in code carries the focus state.
    if (auto* tree = qobject_cast<QTreeWidget*>(GetWidget()))
        if (QTreeWidgetItem* current = tree->currentItem(); current && current->isSelected())
            return tree->indexOfTopLevelItem(current);
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemState(i, LVIS_FOCUSED | LVIS_SELECTED) == (LVIS_FOCUSED | LVIS_SELECTED)) return i;
    return -1;
}

// Sets Qt's current row as well as the list item's state, so both ways GetFocusedSelected looks
// for a row find this one. ClearAndSelect drops the previous selection.
void MCHeaderList::SelectRow(int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(GetWidget());
    if (tree && row >= 0 && row < tree->topLevelItemCount())
        tree->setCurrentItem(tree->topLevelItem(row), 0,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(row, FALSE);
}

bool MCHeaderList::CopyText(CWnd* owner, const CString& text)
{
    if (CWinServices::Clipboard().SetText(text)) return true;
    CWinServices::MessageBoxes().Show(owner, DialogText::Load(u"Clipboard error"), g_strAppTitle,
                                      MB_OK | MB_ICONERROR);
    return false;
}

void MCHeaderList::InitColumns(const std::vector<std::pair<const char16_t*, int>>& columns,
                               std::function<void()> onDoubleClick)
{
    std::vector<std::pair<CString, int>> titled;
    for (const auto& [title, width] : columns)
        titled.emplace_back(DialogText::Load(title), width);
    InitListColumns(this, titled);
    m_onDoubleClick = std::move(onDoubleClick);
}

// The two windows differ in use: owner gets the message box, parent gets the hex and number
// viewers. Sequences go through the callback because each dialog opens its own class of viewer. A
// viewer kind without a case here opens nothing.
void MCHeaderList::OpenViewer(HeaderRowEngine::Viewer viewer, CDicomTag& tag, int helpContext, CWnd* owner,
                              CWnd* parent, const std::function<void(CDicomTag*)>& openSequence)
{
    switch (viewer)
    {
    case HeaderRowEngine::Viewer::EmptySequence:
        CWinServices::MessageBoxes().Show(owner, DialogText::Load(u"The sequence is empty"), g_strAppTitle,
                                          MB_OK);
        break;
    case HeaderRowEngine::Viewer::Sequence:
        openSequence(&tag);
        break;
    case HeaderRowEngine::Viewer::Hex:
        MCDlgHexEditor::ShowElement(helpContext, parent, tag);
        break;
    case HeaderRowEngine::Viewer::Numbers:
        MCDlgTagNumberSmall::ShowElement(&tag, parent);
        break;
    default:
        break;
    }
}
