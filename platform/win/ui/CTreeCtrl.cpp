#include "CTreeCtrl.h"

#include "CDialogBuilder.h"
#include "CImageList.h"
#include "QtConvert.h"

#include <QSignalBlocker>
#include <QTreeWidget>

namespace
{
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;

QTreeWidget* Tree(const CWnd* w)
{
    return qobject_cast<QTreeWidget*>(w->GetWidget());
}

void SendNotify(QTreeWidget* tree, UINT code, NMHDR* header)
{
    CWnd* owner = tree->parentWidget() ? CWnd::FromHandlePermanent(tree->parentWidget()) : nullptr;
    if (!owner) return;
    header->hwndFrom = tree;
    header->idFrom = static_cast<UINT_PTR>(tree->property("qm_id").toInt());
    header->code = code;
    owner->SendMessage(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LPARAM DataOf(QTreeWidgetItem* item)
{
    return item ? static_cast<LPARAM>(item->data(0, kDataRole).value<qulonglong>()) : 0;
}

void ApplyImage(QTreeWidgetItem* item, const CImageList* list)
{
    const int image = item->data(0, kImageRole).toInt();
    item->setIcon(0, list ? QIcon(list->GetImage(image)) : QIcon());
}
} // namespace

void CTreeCtrl::Wire(QWidget* widget)
{
    auto* tree = qobject_cast<QTreeWidget*>(widget);
    if (!tree || tree->property("qm_tree_wired").toBool()) return;
    tree->setProperty("qm_tree_wired", true);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    const DWORD style = tree->property("qm_style").toUInt();
    tree->setRootIsDecorated((style & TVS_LINESATROOT) && (style & TVS_HASBUTTONS));
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [tree](QTreeWidgetItem* now, QTreeWidgetItem* before)
                     {
                         NMTREEVIEW nm;
                         nm.hItemOld = before;
                         nm.hItemNew = now;
                         nm.lParamOld = DataOf(before);
                         nm.lParamNew = DataOf(now);
                         SendNotify(tree, TVN_SELCHANGED, &nm.hdr);
                     });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                     [tree](QTreeWidgetItem*, int)
                     {
                         NMHDR nm;
                         SendNotify(tree, NM_DBLCLK, &nm);
                     });
}

BOOL CTreeCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    if (!parent || !parent->GetWidget() || GetWidget()) return FALSE;
    if (!Create(style, parent->GetWidget(), id)) return FALSE;
    GetWidget()->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    return TRUE;
}

BOOL CTreeCtrl::Create(DWORD style, QWidget* parent, UINT id)
{
    if (GetWidget()) return FALSE;
    QWidget* w = CDialogBuilder::CreateControl("SysTreeView32", style, 0, CString(), static_cast<int>(id), parent);
    Attach(w);
    return TRUE;
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    QTreeWidget* tree = Tree(this);
    if (!tree) return nullptr;
    auto* item = new QTreeWidgetItem(QStringList{ToQString(CString(text))});
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    ApplyImage(item, m_pImageList);
    const QSignalBlocker quiet(tree);
    if (parent == TVI_ROOT)
    {
        if (after == TVI_FIRST)
            tree->insertTopLevelItem(0, item);
        else if (after == TVI_LAST || tree->indexOfTopLevelItem(after) < 0)
            tree->addTopLevelItem(item);
        else
            tree->insertTopLevelItem(tree->indexOfTopLevelItem(after) + 1, item);
    }
    else
    {
        if (after == TVI_FIRST)
            parent->insertChild(0, item);
        else if (after == TVI_LAST || parent->indexOfChild(after) < 0)
            parent->addChild(item);
        else
            parent->insertChild(parent->indexOfChild(after) + 1, item);
    }
    return item;
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(text, 0, 0, parent, after);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || !item || item->treeWidget() != tree) return FALSE;
    delete item;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    QTreeWidget* tree = Tree(this);
    if (!tree) return FALSE;
    tree->clear();
    return TRUE;
}

UINT CTreeCtrl::GetCount() const
{
    QTreeWidget* tree = Tree(this);
    if (!tree) return 0;
    UINT n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++n;
    return n;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    return item ? FromQString(item->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text)
{
    if (!item) return FALSE;
    item->setText(0, ToQString(CString(text)));
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    if (!item) return FALSE;
    image = item->data(0, kImageRole).toInt();
    selectedImage = item->data(0, kSelectedImageRole).toInt();
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    return item ? static_cast<DWORD_PTR>(item->data(0, kDataRole).value<qulonglong>()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    if (!item) return FALSE;
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    QTreeWidget* tree = Tree(this);
    return tree && tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    if (!item) return GetRootItem();
    return item->childCount() ? item->child(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    QTreeWidget* tree = Tree(this);
    if (!tree || !item) return nullptr;
    if (QTreeWidgetItem* parent = item->parent())
    {
        const int i = parent->indexOfChild(item);
        return i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
    }
    const int i = tree->indexOfTopLevelItem(item);
    return i >= 0 && i + 1 < tree->topLevelItemCount() ? tree->topLevelItem(i + 1) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    return item ? item->parent() : nullptr;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    return item && item->childCount() > 0;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    if (!item) return FALSE;
    if (code == TVE_EXPAND)
        item->setExpanded(true);
    else if (code == TVE_COLLAPSE)
        item->setExpanded(false);
    else if (code == TVE_TOGGLE)
        item->setExpanded(!item->isExpanded());
    else
        return FALSE;
    return TRUE;
}

BOOL CTreeCtrl::IsExpanded(HTREEITEM item) const
{
    return item && item->isExpanded();
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    QTreeWidget* tree = Tree(this);
    return tree ? tree->currentItem() : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || (item && item->treeWidget() != tree)) return FALSE;
    tree->setCurrentItem(item);
    if (item)
        item->setSelected(true);
    else
        tree->clearSelection();
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || !item || item->treeWidget() != tree) return FALSE;
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree->scrollToItem(item);
    return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind)
{
    if (kind != TVSIL_NORMAL) return nullptr;
    CImageList* previous = m_pImageList;
    m_pImageList = list;
    if (QTreeWidget* tree = Tree(this))
    {
        if (list) tree->setIconSize(QSize(list->GetSize().cx, list->GetSize().cy));
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ApplyImage(*it, list);
    }
    return previous;
}

CImageList* CTreeCtrl::GetImageList(int kind) const
{
    return kind == TVSIL_NORMAL ? m_pImageList : nullptr;
}
